// Who a process runs as and who made a kernel object, from the tokens and security descriptors
// Windows keeps: the owner's account, and whether it is LocalSystem or an administrator.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/include/nrv/extensions.h"

namespace nrv {
namespace {

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE kind) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    return CreateWellKnownSid(kind, nullptr, buffer, &size) && EqualSid(sid, buffer);
}

std::string AccountName(PSID sid) {
    char name[256], domain[256];
    DWORD nameSize = sizeof name, domainSize = sizeof domain;
    SID_NAME_USE use;
    if (!LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) return "";
    return name;
}

// The calling process's user SID, in BUFFER.
PSID ProcessUser(std::vector<BYTE>& buffer) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    const bool ok = size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    return ok ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid : nullptr;
}

bool ProcessIsAdministrator() {
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof admins;
    BOOL member = FALSE;
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size) &&
           CheckTokenMembership(nullptr, admins, &member) && member;
}

}  // namespace

Identity CurrentProcessIdentity() {
    std::vector<BYTE> buffer;
    PSID user = ProcessUser(buffer);
    if (!user) throw std::runtime_error("cannot read the process's token");
    Identity identity;
    identity.user = AccountName(user);
    identity.localSystem = IsWellKnown(user, WinLocalSystemSid);
    identity.admin = ProcessIsAdministrator();
    return identity;
}

// The owner of the object's security descriptor. Administrators own what an administrator's
// process makes (or the administrator's own account does, which counts when it is the caller's
// and the caller is one).
BOOL GetKernelObjectCreator(HANDLE object, Identity* creator) {
    if (!creator) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
                                        &owner, nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    std::unique_ptr<void, decltype(&LocalFree)> held(descriptor, &LocalFree);
    std::vector<BYTE> buffer;
    PSID self = ProcessUser(buffer);
    creator->user = AccountName(owner);
    creator->localSystem = IsWellKnown(owner, WinLocalSystemSid);
    creator->admin = IsWellKnown(owner, WinBuiltinAdministratorsSid) ||
                     (self && EqualSid(owner, self) && ProcessIsAdministrator());
    return TRUE;
}

}  // namespace nrv
