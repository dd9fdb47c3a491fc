// NRVHCI.DLL for Linux machines: every request is answered from the files of the Linux machine
// that the simulated machine's hardware-linux.json names (docs/hardware-linux.md), read anew for
// the item asked.
#include "peers/hwlinux/nrvhci/linux_machine.h"
#include "peers/hwsim/model/hardware_source.h"
#include "peers/hwsim/model/nhci_results.h"
#include "platform/include/nrv/extensions.h"

namespace nrv::hwsim {
namespace {

constexpr DWORD kVersion = 0x40024;

}  // namespace

std::shared_ptr<const HardwareState> SourceStateFor(const RequestEntry& request) {
    auto reader = hwlinux::LinuxMachine::Instance().Reader();
    if (!reader) return nullptr;
    return std::make_shared<const HardwareState>(
        reader->SectionFor(request.id, MachineNowMicros() / 1000000));
}

DWORD SourceVersion(DWORD* version) {
    if (!hwlinux::LinuxMachine::Instance().Reader()) return kNhciNoDescription;
    *version = kVersion;
    return kNhciOk;
}

void ReleaseSource() {
    hwlinux::LinuxMachine::Instance().Release();
}

}  // namespace nrv::hwsim
