// The one restricted descriptor on Windows: a DACL giving administrators and LocalSystem every
// right and everyone else the rights asked for.
#include <windows.h>

#include "platform/include/nrv/security_descriptors.h"

namespace nrv {
namespace {

constexpr WELL_KNOWN_SID_TYPE kTrustees[] = {WinBuiltinAdministratorsSid, WinLocalSystemSid,
                                             WinWorldSid};

}  // namespace

BOOL RestrictToAdministrators(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK everyoneAccess) {
    BYTE sids[3][SECURITY_MAX_SID_SIZE];
    DWORD aclSize = sizeof(ACL);
    for (int i = 0; i < 3; ++i) {
        DWORD size = SECURITY_MAX_SID_SIZE;
        if (!CreateWellKnownSid(kTrustees[i], nullptr, sids[i], &size)) return FALSE;
        aclSize += sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sids[i]);
    }
    // The descriptor points at its DACL and owner, so they live as long as the process.
    auto* acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
    if (!acl) return FALSE;
    const ACCESS_MASK rights[] = {GENERIC_ALL, GENERIC_ALL, everyoneAccess};
    if (!InitializeAcl(acl, aclSize, ACL_REVISION)) return FALSE;
    for (int i = 0; i < 3; ++i)
        if (rights[i] && !AddAccessAllowedAce(acl, ACL_REVISION, rights[i], sids[i])) return FALSE;
    // Owned by the Administrators group, so whoever reads the owner sees who vouches for it
    // (Wine would otherwise make a process's objects its user's primary group's).
    auto* owner = static_cast<PSID>(LocalAlloc(LPTR, GetLengthSid(sids[0])));
    if (!owner || !CopySid(GetLengthSid(sids[0]), owner, sids[0])) return FALSE;
    return SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE) &&
           SetSecurityDescriptorOwner(descriptor, owner, FALSE);
}

}  // namespace nrv
