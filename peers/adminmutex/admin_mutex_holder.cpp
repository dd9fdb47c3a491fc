// NRVADMIN.EXE, started at every boot: when the logged-on user is an administrator it creates
// "IsAdminMutex" so that only administrators (and LocalSystem) may open it with full access, and
// holds it until the machine shuts down. For an ordinary user it creates nothing, so programs that
// check for the mutex find no administrator.
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/include/handles.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/nrv/security_descriptors.h"
#include "platform/include/security.h"
#include "platform/include/sync_objects.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        std::puts("NRVADMIN.EXE: holds \"IsAdminMutex\" while an administrator is logged on.");
        return 0;
    }
    try {
        if (!nrv::CurrentProcessIdentity().admin) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "NRVADMIN.EXE: %s\n", e.what());
        return 2;
    }
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    nrv::RestrictToAdministrators(&sd, SYNCHRONIZE);
    SECURITY_ATTRIBUTES sa = {sizeof sa, &sd, FALSE};
    HANDLE mutex = CreateMutex(&sa, FALSE, "IsAdminMutex");
    if (mutex == nullptr) {
        std::fprintf(stderr, "NRVADMIN.EXE: cannot create IsAdminMutex (error %u)\n",
                     static_cast<unsigned>(GetLastError()));
        return 1;
    }
    // The mutex lives as long as this process: the shut-down ends it, and a dead process's
    // handles go with it.
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, INFINITE);
    return 0;
}
