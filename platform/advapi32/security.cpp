#include "platform/include/security.h"

#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/security_descriptors.h"
#include "platform/machine/machine.h"

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
    if (!pSecurityDescriptor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwRevision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
    *sd = SECURITY_DESCRIPTOR{};
    sd->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

namespace nrv {
namespace {

const SECURITY_DESCRIPTOR* Valid(const void* descriptor) {
    auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
    return sd && sd->Revision == SECURITY_DESCRIPTOR_REVISION ? sd : nullptr;
}

}  // namespace

BOOL RestrictToAdministrators(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK everyoneAccess) {
    if (!Valid(descriptor)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    sd->Control |= SE_DACL_PRESENT;
    sd->EveryoneAccess = everyoneAccess;
    return TRUE;
}

BOOL EveryoneAccessOf(const SECURITY_ATTRIBUTES* attributes, ACCESS_MASK allAccess,
                      ACCESS_MASK& access) {
    access = allAccess;
    if (!attributes || !attributes->lpSecurityDescriptor) return TRUE;
    const SECURITY_DESCRIPTOR* sd = Valid(attributes->lpSecurityDescriptor);
    if (!sd) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    if (!(sd->Control & SE_DACL_PRESENT)) return TRUE;
    // Windows 95 and 98 keep no access lists: there the descriptor changes nothing.
    bool nt = false;
    if (!ApiCall(ApiFamily::Other, [&] { nt = IsNtKind(Machine::Current().Settings().platform); }))
        return FALSE;
    if (nt) access = sd->EveryoneAccess & allAccess;
    return TRUE;
}

}  // namespace nrv
