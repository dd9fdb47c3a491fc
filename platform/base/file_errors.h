// The Windows error code of a failed host file operation.
#pragma once

#include "platform/include/wintypes.h"

namespace nrv {

// `fallback` answers for errors without a Windows counterpart (ERROR_READ_FAULT for a read, ...).
DWORD FileErrorFromErrno(int error, DWORD fallback);

}  // namespace nrv
