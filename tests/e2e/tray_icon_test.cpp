// The agent's tray icon on a machine: there while the agent runs, back after a taskbar restart
// within the tray thread's period, gone when the agent ends.
#include <gtest/gtest.h>

#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"
#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

using nrvtest::BackgroundRun;
using nrvtest::TestMachine;

bool AgentWindowExists(const TestMachine& m) {
    return m.Tool({"windows"}).out.find("\"NRVAlert\"") != std::string::npos;
}

bool IconShown(const TestMachine& m) {
    return m.Tool({"tray", "--json"}).out.find("\"tip\":\"Trelvane da Norvel\"") !=
           std::string::npos;
}

// A booted machine at a time scale where the tray thread's two seconds pass in a few real
// milliseconds, with the agent running as a plain process.
struct RunningAgent {
    explicit RunningAgent(const std::vector<std::string>& init) : machine(init) {
        EXPECT_EQ(machine.Tool({"boot"}).exitCode, 0);
        agent = std::make_unique<BackgroundRun>(
            machine.Root(), std::vector<std::string>{"run", "NRVALERT.EXE", "/EXE"});
        EXPECT_TRUE(nrvtest::WaitUntil([&] { return AgentWindowExists(machine); },
                                       std::chrono::seconds(20)));
    }
    ~RunningAgent() { machine.Tool({"shutdown"}); }
    TestMachine machine;
    std::unique_ptr<BackgroundRun> agent;
};

TEST(TrayIcon, ComesBackAfterATaskbarRestartAndGoesWithTheAgent) {
    for (const char* platform : {"nt4", "win98"}) {
        RunningAgent a({"--platform", platform, "--time-scale", "100"});
        ASSERT_TRUE(
            nrvtest::WaitUntil([&] { return IconShown(a.machine); }, std::chrono::seconds(30)))
            << platform;
        ASSERT_EQ(a.machine.Tool({"signal", "taskbar"}).exitCode, 0);
        EXPECT_TRUE(
            nrvtest::WaitUntil([&] { return IconShown(a.machine); }, std::chrono::seconds(30)))
            << platform;
        ASSERT_EQ(a.machine.Tool({"run", "NRVALERT.EXE", "/C"}).exitCode, 0);
        // The icon goes as the agent ends, after its window.
        ASSERT_TRUE(a.agent->Wait(std::chrono::seconds(60)).has_value()) << platform;
        EXPECT_FALSE(IconShown(a.machine)) << platform;
    }
}

}  // namespace
