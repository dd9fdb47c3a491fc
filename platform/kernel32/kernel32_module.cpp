// KERNEL32.DLL, in every process from its start. Its exports are those the agent looks up by name;
// other units add theirs with BuiltinExportRegistrar.
#include <unistd.h>

#include <atomic>

#include "platform/include/handles.h"
#include "platform/include/nrv/system_modules.h"
#include "platform/kernel32/builtin_modules.h"

namespace nrv {
namespace {

std::atomic<bool> g_serviceProcess{false};

// Only this process can be registered: its id is 0 or its own process id.
DWORD WINAPI RegisterServiceProcess(DWORD dwProcessId, DWORD dwType) {
    if ((dwProcessId != 0 && dwProcessId != static_cast<DWORD>(getpid())) ||
        (dwType != RSP_SIMPLE_SERVICE && dwType != RSP_UNREGISTER_SERVICE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    g_serviceProcess = dwType == RSP_SIMPLE_SERVICE;
    return 1;
}

const BuiltinModuleRegistrar kKernel32("KERNEL32.DLL", true);
const BuiltinExportRegistrar kRegisterServiceProcess("KERNEL32.DLL", "RegisterServiceProcess",
                                                     &RegisterServiceProcess,
                                                     [](PlatformKind kind) {
                                                         return !IsNtKind(kind);
                                                     });

}  // namespace

bool IsRegisteredServiceProcess() {
    return g_serviceProcess;
}

}  // namespace nrv
