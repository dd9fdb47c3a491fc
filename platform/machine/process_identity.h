// Which Linux process (and thread) is which, over time: a pid together with the process's start
// time names one process even after the pid is reused, so the machine can tell the dead from the
// living by looking at /proc.
#pragma once

#include <cstdint>
#include <optional>

namespace nrv {

struct ProcessKey {
    int pid = 0;
    std::int64_t startTicks = 0;  // start time since the host's boot, in clock ticks
    bool operator==(const ProcessKey&) const = default;
};

// The start time of PID as /proc has it (also for a process that ended and awaits its parent),
// or nullopt when there is no such pid.
std::optional<std::int64_t> ProcessStartTicks(int pid);
// True while the process runs: an ended one that awaits its parent counts as gone.
bool IsProcessAlive(const ProcessKey& key);
ProcessKey CurrentProcessKey();

// The calling thread's Linux thread id, and whether thread TID of the process still runs.
int CurrentThreadKey();
bool IsThreadAlive(const ProcessKey& process, int tid);

}  // namespace nrv
