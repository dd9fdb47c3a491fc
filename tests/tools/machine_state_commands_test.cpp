// What nrvmachine says about a machine as a whole: the command list, a boot on a booted
// machine, the status, and what a machine made outside the tests has installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/process_identity.h"
#include "platform/machine/process_table.h"
#include "tests/support/background_program.h"
#include "tests/support/notice_peers.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

using Json = nlohmann::json;

TEST(ToolHelp, OneLineOfMeaningPerCommand) {
    auto help = nrvtest::RunProgram({NRVMACHINE_BIN, "--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::istringstream lines(help.out.substr(help.out.find("commands:\n") + 10));
    // A summary of its own, whole: lower case, no sentence cut off at the line's end.
    const std::regex entry("  ([a-z][a-z-]*) +([a-z].{8,}[^.,])");
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, entry)) << line;
        names.push_back(m[1]);
        // Each is a command that explains itself.
        EXPECT_EQ(nrvtest::RunProgram({NRVMACHINE_BIN, m[1], "--help"}).exitCode, 0) << line;
    }
    for (const char* expected : {"boot", "clock", "init", "run", "shutdown", "status"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// How many live processes of the machine run `image`.
std::size_t Running(const std::string& image) {
    std::size_t count = 0;
    for (const auto& p : nrv::ListMachineProcesses()) count += p.imagePath == image;
    return count;
}

TEST(BootTool, ABootedMachineSaysSoAndStaysAsItIs) {
    const std::string admin = "C:\\WINNT\\System32\\NRVADMIN.EXE";
    nrvtest::TestMachine m;
    ASSERT_EQ(m.Tool({"boot"}).out, "machine booted\n");
    ASSERT_EQ(Running(admin), 1u);
    const std::int64_t boot = nrv::MachineBootMicros();

    auto again = m.Tool({"boot"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out.rfind("machine already booted at ", 0), 0u) << again.out;
    EXPECT_NE(again.out.find("nothing changed"), std::string::npos) << again.out;
    // The boot programs did not start again, and the hardware timelines still count from the
    // first boot.
    EXPECT_EQ(Running(admin), 1u);
    EXPECT_EQ(nrv::MachineBootMicros(), boot);

    // A shut-down machine boots again.
    ASSERT_EQ(m.Tool({"shutdown"}).exitCode, 0);
    EXPECT_EQ(m.Tool({"boot"}).out, "machine booted\n");
}

// A program its starter had not yet recorded in the machine's table when the shutdown read it
// (or whose starter was ended first) is ended too; a host program beside the machine is not.
TEST(ShutdownTool, EndsProgramsTheTableDoesNotListAndLeavesHostProgramsAlone) {
    nrvtest::TestMachine m;
    nrvtest::BackgroundProgram stray(
        {"/usr/bin/env", std::string(nrv::kImagePathEnv) + "=C:\\WINNT\\System32\\STRAY.EXE",
         "/bin/sleep", "600"});
    nrvtest::BackgroundProgram host({"/bin/sleep", "600"});
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        std::ifstream environ("/proc/" + std::to_string(stray.Pid()) + "/environ");
        const std::string text{std::istreambuf_iterator<char>(environ), {}};
        return text.find(nrv::kImagePathEnv) != std::string::npos;  // `env` has run sleep
    }));
    ASSERT_EQ(m.Tool({"shutdown"}).exitCode, 0);
    EXPECT_EQ(stray.Wait(std::chrono::seconds(10)), 128 + SIGTERM);
    EXPECT_FALSE(host.Wait(std::chrono::milliseconds(0)).has_value()) << "the host's own program";
}

TEST(InitTool, ForceReplacesAShutDownMachineAndNeverARunningOne) {
    const auto dir = nrvtest::MakeTempDir("nrvforce");
    const std::string at = (dir / "m").string();
    auto tool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), NRVMACHINE_BIN);
        return nrvtest::RunProgram(args);
    };
    ASSERT_EQ(tool({"init", at}).exitCode, 0);
    auto again = tool({"init", at});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_NE(again.err.find("init --force"), std::string::npos) << again.err;
    ASSERT_EQ(tool({"--machine", at, "boot"}).exitCode, 0);
    auto running = tool({"init", at, "--force"});
    EXPECT_EQ(running.exitCode, 1);
    EXPECT_NE(running.err.find("shut it down first"), std::string::npos) << running.err;
    EXPECT_EQ(tool({"--machine", at, "status"}).exitCode, 0) << "still there";
    ASSERT_EQ(tool({"--machine", at, "shutdown"}).exitCode, 0);
    const auto id = [&] {
        return nlohmann::json::parse(std::ifstream(dir / "m" / "machine.json"))["id"];
    };
    const auto first = id();
    auto replaced = tool({"init", at, "--force", "--platform", "win98"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_NE(id(), first);
    EXPECT_NE(tool({"--machine", at, "info"}).out.find("win98"), std::string::npos);
    // Contradicting switches are refused.
    for (const char* pair : {"--admin --no-admin", "--no-printer --printer"}) {
        std::istringstream words(pair);
        std::string a, b;
        words >> a >> b;
        auto r = tool({"init", (dir / "x").string(), a, b});
        EXPECT_EQ(r.exitCode, 2) << pair;
        EXPECT_FALSE(std::filesystem::exists(dir / "x" / "machine.json")) << pair;
    }
    std::filesystem::remove_all(dir);
}

TEST(MachinePrograms, EndWhenTheirMachineGoesAndUseNoOtherMadeInItsPlace) {
    const auto dir = nrvtest::MakeTempDir("nrvgone");
    const std::string at = (dir / "m").string();
    ASSERT_EQ(nrvtest::RunProgram({NRVMACHINE_BIN, "init", at}).exitCode, 0);
    ASSERT_EQ(nrvtest::RunProgram({NRVMACHINE_BIN, "--machine", at, "boot"}).exitCode, 0);
    nrv::Machine::Use(at);
    const auto programs = nrv::ListMachineProcesses();
    ASSERT_GE(programs.size(), 2u);  // the manager and NRVADMIN.EXE, the SNMP service soon
    // Removed as `rm -rf` removes it, while its programs still write their files.
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        std::error_code ec;
        std::filesystem::remove_all(at, ec);
        return !std::filesystem::exists(at);
    }));
    EXPECT_TRUE(nrvtest::WaitUntil([&] {
        return std::none_of(programs.begin(), programs.end(),
                            [](const auto& p) { return nrv::IsProcessAlive(p.key); });
    }));
    // A program started on the machine that was there does not take a new one for it.
    ASSERT_EQ(nrvtest::RunProgram({NRVMACHINE_BIN, "init", at}).exitCode, 0);
    auto r = nrvtest::RunProgram({"/usr/bin/env", std::string(nrv::kMachineEnv) + "=" + at,
                                  std::string(nrv::kMachineIdEnv) + "=0123456789abcdef",
                                  NRVMACHINE_BIN, "info"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("not the one this program was started on"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(StatusTool, TellsBootClockUserProcessesHardwareAndTheLastAlerts) {
    nrvtest::TestMachine m({"--no-admin", "--user", "ana"});
    auto before = m.Tool({"status"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    EXPECT_NE(before.out.find("booted:    no"), std::string::npos) << before.out;
    EXPECT_NE(before.out.find("user:      ana (ordinary user)"), std::string::npos);
    EXPECT_NE(before.out.find("agent:     not running"), std::string::npos);
    EXPECT_NE(before.out.find("services:  no service control manager runs"), std::string::npos)
        << before.out;
    EXPECT_NE(before.out.find("hardware not normal: none"), std::string::npos) << before.out;
    EXPECT_NE(before.out.find("last alerts: none"), std::string::npos);

    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"hw", "set", "ide/0/status", "failure-predicted"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"hw", "fail", "0x06/0x00", "5", "--index", "1"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"clock", "virtual"}).exitCode, 0);
    {
        nrvtest::NoticePeers peers;
        for (DWORD type = 0; type < 7; ++type) peers.notify(type, type);
    }
    auto words = m.Tool({"status"});
    EXPECT_NE(words.out.find("booted:    yes, at "), std::string::npos) << words.out;
    EXPECT_NE(words.out.find("clock:     virtual"), std::string::npos);
    EXPECT_NE(words.out.find("  ide/0/status  failure-predicted\n"), std::string::npos)
        << words.out;
    EXPECT_NE(words.out.find("  results/0  "), std::string::npos) << words.out;
    // The last five of the seven alerts, oldest first.
    EXPECT_EQ(words.out.find("type 1 (drive failure predicted)"), std::string::npos);
    EXPECT_NE(words.out.find("  3  "), std::string::npos) << words.out;
    EXPECT_NE(words.out.find("  7  "), std::string::npos);

    auto json = m.Tool({"status", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json status = Json::parse(json.out);
    EXPECT_TRUE(status["booted"].get<bool>());
    EXPECT_FALSE(status["administrator"].get<bool>());
    EXPECT_EQ(status["user"], "ana");
    EXPECT_EQ(status["clock"]["mode"], "virtual");
    EXPECT_FALSE(status["agentRunning"].get<bool>());
    EXPECT_TRUE(status["processes"].is_array());
    // The boot started the service control manager, and it the SNMP service.
    ASSERT_TRUE(status["services"].is_array()) << json.out;
    bool snmp = false;
    for (const auto& s : status["services"]) snmp = snmp || s["name"] == "SNMP";
    EXPECT_TRUE(snmp) << json.out;
    ASSERT_EQ(status["hardwareNotNormal"].size(), 2u);
    EXPECT_EQ(status["hardwareNotNormal"][0]["path"], "ide/0/status");
    EXPECT_EQ(status["hardwareNotNormal"][0]["value"], "failure-predicted");
    ASSERT_EQ(status["lastAlerts"].size(), 5u);
    EXPECT_EQ(status["lastAlerts"][0]["record"], 3);
    EXPECT_EQ(status["lastAlerts"][4]["type"], 6);

    EXPECT_EQ(m.Tool({"status", "--all"}).exitCode, 2);
}

TEST(InfoTool, AMachineMadeOutsideTheTestsHasNoTestPrograms) {
    const char* tests = std::getenv("NRV_TEST_PAYLOAD_DIR");
    const std::string saved = tests ? tests : "";
    unsetenv("NRV_TEST_PAYLOAD_DIR");
    const auto dir = nrvtest::MakeTempDir("nrvinfo");
    auto made = nrvtest::RunProgram({NRVMACHINE_BIN, "init", (dir / "m").string()});
    if (!saved.empty()) setenv("NRV_TEST_PAYLOAD_DIR", saved.c_str(), 1);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    auto info = nrvtest::RunProgram({NRVMACHINE_BIN, "--machine", (dir / "m").string(), "info"});
    EXPECT_NE(info.out.find("C:\\WINNT\\System32\\NRVALERT.EXE"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("TESTPROG"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("TESTVER"), std::string::npos) << info.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
