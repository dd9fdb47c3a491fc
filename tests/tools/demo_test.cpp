// The demo script (`./nrv demo`) on a fast clock: it ends by itself, a Ctrl-C ends it at any
// moment, and either way nothing of its machine or its followers is left running.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using nrvtest::BackgroundProgram;

// The processes on this host whose environment names the machine: its programs, and every tool
// the demo started on it (the script exports NRV_MACHINE), each as "PID COMMAND LINE".
std::vector<std::string> ProcessesOf(const fs::path& machine) {
    const std::string mark = std::string("NRV_MACHINE=") += machine.string();
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        const std::string environ((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        std::size_t at = environ.find(mark);
        const bool whole =
            at != std::string::npos && (at == 0 || environ[at - 1] == '\0') &&
            (at + mark.size() == environ.size() || environ[at + mark.size()] == '\0');
        if (!whole) continue;
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        std::string command((std::istreambuf_iterator<char>(cmdline)),
                            std::istreambuf_iterator<char>());
        for (char& c : command)
            if (c == '\0') c = ' ';
        found.push_back(pid + " " + command);
    }
    return found;
}

class Demo : public ::testing::Test {
protected:
    Demo() {
        // A demo machine as a user's would be: without the tests' own programs.
        unsetenv("NRV_TEST_PAYLOAD_DIR");
        setenv("NRV_DEMO_MACHINE", machine_.c_str(), 1);
        setenv("NRV_DEMO_SCALE", "1200", 1);
    }
    ~Demo() override {
        // A demo that failed its test leaves nothing behind either.
        for (const std::string& p : ProcessesOf(machine_)) kill(std::stoi(p), SIGKILL);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The script in a process group of its own, as a terminal's foreground job is: a Ctrl-C
    // reaches the whole group.
    std::vector<std::string> Command() const {
        return {"/usr/bin/setsid", "/bin/bash", std::string(NRV_SOURCE_DIR) + "/tools/demo.sh",
                NRV_BUILD_DIR};
    }
    nrvtest::CommandResult Tool(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {NRVMACHINE_BIN, "--machine", machine_.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return nrvtest::RunProgram(argv);
    }

    fs::path dir_ = nrvtest::MakeTempDir("nrvdemo");
    fs::path machine_ = dir_ / "machine";
};

TEST_F(Demo, EndsByItselfLeavingNothingRunningAndAMachineToGoOnWith) {
    BackgroundProgram demo(Command(), BackgroundProgram::Output::Files);
    const std::optional<int> exitCode = demo.Wait(std::chrono::seconds(100));
    ASSERT_TRUE(exitCode.has_value()) << demo.Out();
    EXPECT_EQ(*exitCode, 0) << demo.Err();
    const std::string out = demo.Out();
    EXPECT_NE(out.find("== starting the agent: NRVALERT.EXE /EXE"), std::string::npos) << out;
    // The local alert windows: each one's picture and texts, then its OK button clicked.
    const std::string firstAlert = std::string("opened; its picture: ") += machine_.string() +=
        "/alert-1.png";
    EXPECT_NE(out.find(firstAlert), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(machine_ / "alert-1.png"));
    EXPECT_NE(out.find("[alert]       actions: "), std::string::npos) << out;
    EXPECT_NE(out.find("[alert]     OK clicked"), std::string::npos) << out;
    const std::string closing = std::string("== done; the machine stays in ") +=
        machine_.string() += ", shut down.";
    EXPECT_NE(out.find(closing), std::string::npos) << out;
    EXPECT_EQ(ProcessesOf(machine_), std::vector<std::string>{});
    const std::string ps = Tool({"ps"}).out;
    EXPECT_EQ(ps.find('\n'), ps.size() - 1) << "only the heading: " << ps;

    // What it says to try next works on the machine it leaves.
    EXPECT_EQ(Tool({"boot"}).exitCode, 0);
    EXPECT_NE(Tool({"status"}).out.find("booted:"), std::string::npos);
    EXPECT_EQ(Tool({"shutdown"}).exitCode, 0);
    EXPECT_EQ(ProcessesOf(machine_), std::vector<std::string>{});
}

TEST_F(Demo, ACtrlCWhileTheAgentRunsEndsEverything) {
    BackgroundProgram demo(Command(), BackgroundProgram::Output::Lines);
    bool agentStarted = false;
    while (std::optional<std::string> line = demo.ReadLine(std::chrono::seconds(60)))
        if (line->find("== starting the agent") != std::string::npos) {
            agentStarted = true;
            break;
        }
    ASSERT_TRUE(agentStarted);
    // The agent itself, not only the `nrvmachine run` that starts it.
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        for (const std::string& p : ProcessesOf(machine_))
            if (p.compare(p.find(' ') + 1, 12, "NRVALERT.EXE") == 0) return true;
        return false;
    }));
    kill(-demo.Pid(), SIGINT);
    const std::optional<int> exitCode = demo.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 130);
    EXPECT_EQ(ProcessesOf(machine_), std::vector<std::string>{});
}

// On a person's screen: each alert window the demo reads is a window of the screen while it is
// open, and the display ends with the machine.
TEST_F(Demo, OnAScreenItsAlertWindowsAppearThereAndItsDisplayEndsWithIt) {
    nrvtest::XServer x;
    if (!x.Ready()) GTEST_SKIP() << "no Xvfb (./nrv deps installs it)";
    setenv("DISPLAY", x.Name().c_str(), 1);
    setenv("NRV_DEMO_HOLD", "3", 1);
    auto command = Command();
    command.push_back("--display");
    BackgroundProgram demo(command, BackgroundProgram::Output::Lines);
    bool displayed = false, shown = false;
    const std::string opened = "[alert]     window \"";
    std::string out;
    while (std::optional<std::string> line = demo.ReadLine(std::chrono::seconds(60))) {
        out += *line + "\n";
        displayed = displayed || line->find("display started") != std::string::npos;
        if (shown || line->rfind(opened, 0) != 0) continue;
        // Held open a while: the screen has it as a window of its own.
        const std::string title =
            line->substr(opened.size(), line->find('"', opened.size()) - opened.size());
        shown = nrvtest::WaitUntil([&] { return x.FindWindow(title).has_value(); },
                                   std::chrono::seconds(3));
    }
    unsetenv("DISPLAY");
    EXPECT_EQ(demo.Wait(), 0);
    EXPECT_TRUE(displayed) << out;
    EXPECT_TRUE(shown) << out;
    // The display was signalled by the shut-down; it may still be on its way out (slowly so
    // under the thread sanitizer, which checks the whole process as it ends).
    EXPECT_TRUE(
        nrvtest::WaitUntil([&] { return ProcessesOf(machine_).empty(); }, std::chrono::seconds(10)))
        << ProcessesOf(machine_).size() << " processes of the machine left";
}

TEST_F(Demo, OnAScreenWithoutAnXServerNamedItSaysSo) {
    unsetenv("DISPLAY");
    auto command = Command();
    command.push_back("--display");
    BackgroundProgram demo(command, BackgroundProgram::Output::Files);
    EXPECT_EQ(demo.Wait(), 2);
    EXPECT_NE(demo.Err().find("DISPLAY is not set"), std::string::npos) << demo.Err();
}

}  // namespace
