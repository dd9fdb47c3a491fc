// An nrvmachine command that keeps printing (`notices --follow`, `events --follow`) running with
// its output on a pipe, read line by line as it comes.
#pragma once

#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace nrvtest {

class FollowingTool : public BackgroundProgram {
public:
    // Runs `nrvmachine --machine ROOT ARGS...`.
    FollowingTool(const TestMachine& m, const std::vector<std::string>& args)
        : BackgroundProgram(ToolCommand(m.Root(), args)) {}

    // The next line it prints, or "" when none comes within a generous bound.
    std::string NextLine() { return ReadLine(std::chrono::seconds(30)).value_or(""); }
};

}  // namespace nrvtest
