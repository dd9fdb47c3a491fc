// The one restriction a security descriptor of this layer carries: administrators (and
// LocalSystem) get every right, the other users only the rights named
// (platform/include/security.h).
#pragma once

#include "platform/include/security.h"

namespace nrv {

// Gives administrators and LocalSystem every right and the other users only `everyoneAccess`.
// FALSE with ERROR_INVALID_SECURITY_DESCR when the descriptor was not initialised.
BOOL RestrictToAdministrators(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK everyoneAccess);

// The rights the other users get from the descriptor in `attributes` (which may be null): all of
// `allAccess` unless restricted. FALSE with ERROR_INVALID_SECURITY_DESCR for a bad descriptor.
BOOL EveryoneAccessOf(const SECURITY_ATTRIBUTES* attributes, ACCESS_MASK allAccess,
                      ACCESS_MASK& access);

}  // namespace nrv
