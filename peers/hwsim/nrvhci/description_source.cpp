// NRVHCI.DLL's source: the machine's hardware description, as it stands at the current machine
// time.
#include "peers/hwsim/model/hardware_source.h"
#include "peers/hwsim/model/nhci_results.h"
#include "peers/hwsim/model/request_answer.h"
#include "peers/hwsim/nrvhci/live_description.h"
#include "platform/include/nrv/extensions.h"

namespace nrv::hwsim {
namespace {

// The state to answer from now; null when the machine has no valid description.
std::shared_ptr<const HardwareState> StateNow() {
    auto description = LiveDescription::Instance().Current();
    if (!description) return nullptr;
    double seconds = 0;
    if (description->HasTimeline())
        seconds = static_cast<double>(MachineNowMicros() - MachineBootMicros()) / 1e6;
    return description->At(seconds);
}

}  // namespace

std::shared_ptr<const HardwareState> SourceStateFor(const RequestEntry&) {
    return StateNow();
}

DWORD SourceVersion(DWORD* version) {
    auto state = StateNow();
    return state ? AnswerVersion(*state, version) : kNhciNoDescription;
}

void ReleaseSource() {
    LiveDescription::Instance().Release();
}

}  // namespace nrv::hwsim
