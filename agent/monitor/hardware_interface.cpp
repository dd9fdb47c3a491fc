#include "agent/monitor/hardware_interface.h"

#include <atomic>

namespace {

// Set once at start-up on the main thread; atomics so that a reader on another thread never
// sees half of a change.
std::atomic<NhciGetVersionFn> g_getVersion{nullptr};
std::atomic<NhciRequestFn> g_request{nullptr};

}  // namespace

void SetHardwareInterface(NhciGetVersionFn getVersion, NhciRequestFn request) {
    g_getVersion.store(getVersion);
    g_request.store(request);
}

bool IsHardwareInterfaceLoaded() {
    return g_getVersion.load() != nullptr && g_request.load() != nullptr;
}

DWORD HardwareGetVersion(LPDWORD version) {
    NhciGetVersionFn getVersion = g_getVersion.load();
    if (getVersion == nullptr) return ERROR_MOD_NOT_FOUND;
    return getVersion(version);
}

DWORD HardwareRequest(DWORD requestClass, DWORD function, DWORD outputSize, LPCVOID input,
                      LPVOID output) {
    NhciRequestFn request = g_request.load();
    if (request == nullptr) return kNhciNoSuchItem;
    return request(0, requestClass, function, outputSize, input, output);
}

DWORD HardwareRequest(const NhciRequest& request, LPCVOID input, LPVOID output) {
    return HardwareRequest(request.requestClass, request.function, request.outputSize, input,
                           output);
}
