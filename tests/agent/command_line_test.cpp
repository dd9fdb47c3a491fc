#include <gtest/gtest.h>

#include "agent/app/command_line.h"

namespace {

using S = CommandSwitch;

TEST(AgentSwitches, EverySwitchActsInOrderAndAgain) {
    struct Case {
        const char* line;
        std::vector<S> switches;
    } cases[] = {
        {"", {}},
        {"/C -L", {S::Close, S::Settings}},
        {"/c/i", {S::Close, S::Install}},
        {"-install", {S::Install}},  // only the letter after the dash counts
        {"/U /u", {S::Uninstall, S::Uninstall}},
        {"/EXE", {}},     // "E" selects nothing
        {"C I L U", {}},  // letters without a switch character
        {"-", {}},
        {"//C", {S::Close}},  // the second slash is followed by C
        {"/x/L-c", {S::Settings, S::Close}},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanCommandSwitches(c.line), c.switches) << c.line;
    EXPECT_TRUE(ScanCommandSwitches(nullptr).empty());
}

TEST(AgentSwitches, PlainProcessOnlyWithSlashExeInAnyCase) {
    struct Case {
        const char* line;
        bool plain;
    } cases[] = {
        {"/EXE", true},  {"/exe", true}, {"/ExE", true}, {"/C /eXe", true},
        {"-EXE", false}, {"EXE", false}, {"", false},    {"/EX", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AsksForPlainProcess(c.line), c.plain) << c.line;
}

}  // namespace
