// The temperature sensor: every hwmon temperature and every thermal zone against its limits.
#pragma once

#include <optional>

#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

// Status 1 when a temperature is at or over its critical limit, 2 when one is at or over its
// maximum, 0 otherwise; none when the machine has no temperature reading at all.
std::optional<hwsim::TemperatureSensor> ReadTemperature(const SysTree& tree);

}  // namespace nrv::hwlinux
