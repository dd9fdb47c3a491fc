#include "peers/hwlinux/reader/machine_hardware.h"

#include "peers/hwlinux/reader/hardware_reader.h"
#include "peers/hwlinux/reader/linux_config.h"
#include "peers/hwsim/model/description_check.h"
#include "peers/hwsim/model/description_compiler.h"
#include "peers/hwsim/model/description_file.h"
#include "platform/include/nrv/extensions.h"

namespace nrv::hwlinux {

bool MachineReadsLinux() {
    return ReadLinuxConfig(MachineDirectory()).has_value();
}

MachineHardware ReadMachineHardware(bool withInventory) {
    MachineHardware h;
    const std::filesystem::path machine = MachineDirectory();
    if (auto root = ReadLinuxConfig(machine)) {
        h.kind = "linux";
        h.source = root->string() == "/" ? "this Linux computer (/)"
                                         : "the Linux machine's files under " + root->string();
        try {
            HardwareReader reader(*root, machine / "state");
            const std::int64_t now = MachineNowMicros() / 1000000;
            h.state = reader.Everything(now);
            if (withInventory) h.inventory = reader.Inventory(now);
        } catch (const std::exception& e) {
            h.error = e.what();
        }
        return h;
    }
    h.kind = "description";
    h.source = "the hardware description hardware.json";
    try {
        hwsim::DescriptionCheck check =
            hwsim::CheckDescriptionText(hwsim::ReadDescriptionText(hwsim::DescriptionPath()));
        if (!check.Ok()) {
            h.error = "hardware.json " + check.Summary();
            return h;
        }
        hwsim::CompileResult compiled = hwsim::CompileDescription(*check.doc);
        if (!compiled.compiled) {
            h.error = "hardware.json cannot be compiled";
            return h;
        }
        const double seconds = static_cast<double>(MachineNowMicros() - MachineBootMicros()) / 1e6;
        h.state = *compiled.compiled->At(seconds);
    } catch (const std::exception& e) {
        h.error = e.what();
    }
    return h;
}

}  // namespace nrv::hwlinux
