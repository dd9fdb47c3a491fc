#include "agent/devices/memory_sockets.h"

bool ForEachMemorySocket(
    const std::function<bool(BYTE socket, const CMemoryModuleInfo& module, bool answered)>& visit) {
    for (DWORD n = 0; n < kMaxMemorySockets; ++n) {
        const BYTE socket = static_cast<BYTE>(n);
        CMemoryModuleInfo module;
        const DWORD result = module.Query(socket);
        if (result == kNhciNoSuchItem) break;
        if (!visit(socket, module, result == kNhciOk)) return false;
    }
    return true;
}
