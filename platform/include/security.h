// Access rights and the one form of security descriptor the layer knows: an object either open to
// every user, or restricted to administrators (and LocalSystem) with chosen rights left to the
// others.
//
//   SECURITY_DESCRIPTOR sd;
//   InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);  // open to everyone
//   nrv::RestrictToAdministrators(&sd, SYNCHRONIZE);                   // others may only wait
//   SECURITY_ATTRIBUTES sa = {sizeof sa, &sd, FALSE};
//   CreateMutex(&sa, FALSE, "IsAdminMutex");
//
// (the restriction is platform/include/nrv/security_descriptors.h). Windows 95/98 machines have
// no security: there every descriptor is ignored.
#pragma once

#include "platform/include/wintypes.h"

typedef DWORD ACCESS_MASK;

#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define WRITE_DAC 0x00040000u
#define WRITE_OWNER 0x00080000u
#define SYNCHRONIZE 0x00100000u
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u

#define SECURITY_DESCRIPTOR_REVISION 1
#define SE_DACL_PRESENT 0x0004

typedef struct _SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;                // SE_DACL_PRESENT: EveryoneAccess below restricts the object
    ACCESS_MASK EveryoneAccess;  // rights of users who are neither administrators nor LocalSystem
} SECURITY_DESCRIPTOR, *PISECURITY_DESCRIPTOR;
typedef PVOID PSECURITY_DESCRIPTOR;

#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))

// A descriptor that restricts nothing. FALSE with ERROR_UNKNOWN_REVISION for another revision.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
