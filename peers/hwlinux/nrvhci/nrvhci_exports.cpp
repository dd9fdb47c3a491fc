// NRVHCI.DLL for Linux machines: every request is answered from the files of the Linux machine
// that the simulated machine's hardware-linux.json names (docs/hardware-linux.md).
#include <cstdint>

#include "peers/hwlinux/nrvhci/linux_machine.h"
#include "peers/hwsim/model/nhci_results.h"
#include "peers/hwsim/model/request_answer.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/include/wintypes.h"

#define NHCI_EXPORT extern "C" __attribute__((visibility("default")))

NRV_VERSION_RESOURCE(R"({"Translation": [[1046, 1252]],
  "StringFileInfo": {"041604E4": {"FileVersion": "4.36",
                                  "FileDescription": "Biblioteca de interface de hardware",
                                  "OriginalFilename": "NRVHCI.DLL"}}})");

namespace {

using namespace nrv::hwsim;

constexpr DWORD kVersion = 0x40024;

std::int64_t MachineSeconds() {
    return nrv::MachineNowMicros() / 1000000;
}

}  // namespace

NHCI_EXPORT DWORD WINAPI NHCIGetVersion(LPDWORD version) {
    if (!version) return kNhciMissingBuffer;
    try {
        if (!nrv::hwlinux::LinuxMachine::Instance().Reader()) return kNhciNoDescription;
    } catch (...) {
        return kNhciNoDescription;
    }
    *version = kVersion;
    return kNhciOk;
}

NHCI_EXPORT DWORD WINAPI NHCIRequest(DWORD reserved, DWORD requestClass, DWORD function,
                                     DWORD outputSize, LPVOID input, LPVOID output) {
    const RequestEntry* req = nullptr;
    DWORD checked =
        CheckRequestCall(reserved, requestClass, function, outputSize, input, output, req);
    if (checked != kNhciOk) return checked;
    try {
        auto reader = nrv::hwlinux::LinuxMachine::Instance().Reader();
        if (!reader) return kNhciNoDescription;
        HardwareState state = reader->SectionFor(req->id, MachineSeconds());
        return AnswerRequest(state, *req, static_cast<const std::uint8_t*>(input),
                             static_cast<std::uint8_t*>(output));
    } catch (...) {
        return kNhciNoDescription;
    }
}
