// Runs a program straight (no shell: the arguments reach it as they are) and collects what it
// writes to its standard output, within a time limit. A program that outlives the limit is
// killed, so no caller ever waits on another program for longer than it chose.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace nrv::hwlinux {

struct RunOutcome {
    bool finished = false;  // false: it could not start, or it was killed at the limit
    int exitStatus = -1;    // when it finished: its exit code, or 128 + the signal that ended it
    std::string output;     // its standard output, at most the limit given
};

// argv[0] is the program's full path; the environment is cleared but for PATH and LC_ALL=C.
RunOutcome RunBounded(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                      std::size_t maxOutput);

}  // namespace nrv::hwlinux
