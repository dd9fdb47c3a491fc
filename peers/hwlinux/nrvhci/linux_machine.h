// The reader of the machine this process runs on: made when the machine is first asked about,
// again when the process selects another machine.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "peers/hwlinux/reader/hardware_reader.h"

namespace nrv::hwlinux {

class LinuxMachine {
public:
    static LinuxMachine& Instance();

    // Null when the machine has no readable hardware-linux.json. Throws std::runtime_error when
    // no machine is selected.
    std::shared_ptr<HardwareReader> Reader();
    // Forgets the reader: the next question makes one anew.
    void Release();

private:
    std::mutex lock_;
    std::string machineRoot_;  // the machine the reader was made for
    std::shared_ptr<HardwareReader> reader_;
};

}  // namespace nrv::hwlinux
