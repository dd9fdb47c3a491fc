#include "agent/devices/memory_sockets.h"

bool ForEachMemorySocket(
    const std::function<bool(BYTE socket, const CMemoryModuleInfo& module)>& visit) {
    for (DWORD n = 0; n < kMaxMemorySockets; ++n) {
        const BYTE socket = static_cast<BYTE>(n);
        CMemoryModuleInfo module;
        if (module.Query(socket) == kNhciNoSuchItem) break;
        if (!visit(socket, module)) return false;
    }
    return true;
}
