// The cover-removal time from the chassis intrusion alarms of hwmon (intrusionN_alarm). An
// alarm is a flag, so the library keeps the time of each removal in the machine's state: the
// machine time at which it first saw the flag set after it was clear. Until a first removal the
// time is the baseline 1980-01-01 00:00:00, so that a first removal shows as a change.
//
// A flag already set at the library's first look at a sensor was set before anything watched:
// that removal is dated then, but answered only from the next request on, so that the agent's
// first start (which stores the first answer as its baseline, then asks again) reports it at
// its cover check, as a person installing the agent on an opened machine would want.
#pragma once

#include <cstdint>
#include <optional>

#include "peers/hwlinux/reader/state_file.h"
#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

enum class CoverLook {
    Request,  // what a request answers: the removals seen are stored
    Peek,     // what a tool shows: nothing is stored, a first-look removal is answered already
};

// None when the machine has no intrusion sensor. `nowSeconds` is machine time (since 1970).
std::optional<hwsim::CoverRemoval> ReadCoverRemoval(const SysTree& tree, const StateFile& state,
                                                    std::int64_t nowSeconds,
                                                    CoverLook look = CoverLook::Request);

}  // namespace nrv::hwlinux
