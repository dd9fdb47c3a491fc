#include "peers/hwlinux/nrvhci/linux_machine.h"

#include "peers/hwlinux/reader/linux_config.h"
#include "platform/include/nrv/extensions.h"

namespace nrv::hwlinux {

LinuxMachine& LinuxMachine::Instance() {
    static LinuxMachine* instance = new LinuxMachine;  // outlives every caller's exit path
    return *instance;
}

std::shared_ptr<HardwareReader> LinuxMachine::Reader() {
    const std::filesystem::path machine = MachineDirectory();
    std::lock_guard guard(lock_);
    if (reader_ && machine.native() == machineRoot_) return reader_;
    reader_.reset();
    machineRoot_ = machine.native();
    if (auto root = ReadLinuxConfig(machine))
        reader_ = std::make_shared<HardwareReader>(*root, machine / "state");
    return reader_;
}

void LinuxMachine::Release() {
    std::lock_guard guard(lock_);
    reader_.reset();
    machineRoot_.clear();
}

}  // namespace nrv::hwlinux
