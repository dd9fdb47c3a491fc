#include "peers/hwlinux/nrvhci/linux_machine.h"

#include "peers/hwlinux/reader/linux_config.h"
#include "platform/machine.h"

namespace nrv::hwlinux {

LinuxMachine& LinuxMachine::Instance() {
    static LinuxMachine* instance = new LinuxMachine;  // outlives every caller's exit path
    return *instance;
}

std::shared_ptr<HardwareReader> LinuxMachine::Reader() {
    const Machine& machine = Machine::Current();
    std::lock_guard guard(lock_);
    if (reader_ && machine.Root().native() == machineRoot_) return reader_;
    reader_.reset();
    machineRoot_ = machine.Root().native();
    if (auto root = ReadLinuxConfig(machine.Root()))
        reader_ = std::make_shared<HardwareReader>(*root, machine.StateDir());
    return reader_;
}

}  // namespace nrv::hwlinux
