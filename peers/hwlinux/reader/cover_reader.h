// The cover-removal time from the chassis intrusion alarms of hwmon (intrusionN_alarm). An
// alarm is a flag, so the library keeps the time of each removal in the machine's state: the
// machine time at which it first saw the flag set after it was clear (or at its first look).
// Until a first removal the time is the baseline 1980-01-01 00:00:00, so that a first removal
// shows as a change.
#pragma once

#include <cstdint>
#include <optional>

#include "peers/hwlinux/reader/state_file.h"
#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

// None when the machine has no intrusion sensor. `nowSeconds` is machine time (since 1970).
std::optional<hwsim::CoverRemoval> ReadCoverRemoval(const SysTree& tree, const StateFile& state,
                                                    std::int64_t nowSeconds);

}  // namespace nrv::hwlinux
