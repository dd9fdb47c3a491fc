// NRVHCI.DLL: the hardware interface library. Every request is answered from the machine's
// hardware description, as it stands at the current machine time.
#include <cstdint>

#include "peers/hwsim/model/nhci_results.h"
#include "peers/hwsim/model/request_answer.h"
#include "peers/hwsim/nrvhci/live_description.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/include/wintypes.h"

// The two exports by name (the Win32 build names them in its module definition file).
#ifdef _WIN32
#define NHCI_EXPORT extern "C"
#else
#define NHCI_EXPORT extern "C" __attribute__((visibility("default")))
#endif

NRV_VERSION_RESOURCE(R"({"Translation": [[1046, 1252]],
  "StringFileInfo": {"041604E4": {"FileVersion": "4.36",
                                  "FileDescription": "Biblioteca de interface de hardware",
                                  "OriginalFilename": "NRVHCI.DLL"}}})");

namespace {

using namespace nrv::hwsim;

// The state to answer from now; null when the machine has no valid description.
std::shared_ptr<const HardwareState> StateNow() {
    auto description = LiveDescription::Instance().Current();
    if (!description) return nullptr;
    double seconds = 0;
    if (description->HasTimeline())
        seconds = static_cast<double>(nrv::MachineNowMicros() - nrv::MachineBootMicros()) / 1e6;
    return description->At(seconds);
}

}  // namespace

NHCI_EXPORT DWORD WINAPI NHCIGetVersion(LPDWORD version) {
    if (!version) return kNhciMissingBuffer;
    try {
        auto state = StateNow();
        return state ? AnswerVersion(*state, version) : kNhciNoDescription;
    } catch (...) {
        return kNhciNoDescription;
    }
}

NHCI_EXPORT DWORD WINAPI NHCIRequest(DWORD reserved, DWORD requestClass, DWORD function,
                                     DWORD outputSize, LPVOID input, LPVOID output) {
    const RequestEntry* req = nullptr;
    DWORD checked =
        CheckRequestCall(reserved, requestClass, function, outputSize, input, output, req);
    if (checked != kNhciOk) return checked;
    try {
        auto state = StateNow();
        if (!state) return kNhciNoDescription;
        return AnswerRequest(*state, *req, static_cast<const std::uint8_t*>(input),
                             static_cast<std::uint8_t*>(output));
    } catch (...) {
        return kNhciNoDescription;
    }
}
