#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/machine/desktop_db.h"
#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::BackgroundProgram;

std::unique_ptr<BackgroundProgram> Listen(const nrvtest::TestMachine& m,
                                          const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {NRVMACHINE_BIN, "--machine", m.Root().string(), "listen"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto p = std::make_unique<BackgroundProgram>(argv);
    nrvtest::WaitUntil([&] {
        for (const auto& w : nrv::desktop::TopLevelWindows())
            if (w.pid == static_cast<DWORD>(p->Pid())) return true;
        return false;
    });
    return p;
}

TEST(MessageCommands, ListenPrintsWhatPostSends) {
    nrvtest::TestMachine m;
    auto listener = Listen(
        m, {"--count", "2", "--json", "--name", "HARDWARE ALERT", "--name", "NRVALERT ALERT"});
    auto other = m.Tool({"post", "SOMETHING ELSE", "1", "1"});  // not asked for: not printed
    EXPECT_EQ(other.exitCode, 0) << other.err;
    auto posted = m.Tool({"post", "HARDWARE ALERT", "5", "0"});
    EXPECT_EQ(posted.exitCode, 0) << posted.err;
    EXPECT_NE(posted.out.find("to 1 window"), std::string::npos) << posted.out;
    auto sent = m.Tool({"post", "nrvalert alert", "0x10", "-1", "--send"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;

    auto first = listener->ReadLine();
    ASSERT_TRUE(first);
    auto j = nlohmann::json::parse(*first);
    EXPECT_EQ(j["name"], "HARDWARE ALERT");
    EXPECT_EQ(j["wParam"], 5);
    EXPECT_EQ(j["lParam"], 0);
    EXPECT_GE(j["message"].get<unsigned>(), 0xC000u);
    auto second = listener->ReadLine();
    ASSERT_TRUE(second);
    j = nlohmann::json::parse(*second);
    EXPECT_EQ(j["name"], "NRVALERT ALERT");  // as it was first registered
    EXPECT_EQ(j["wParam"], 16);
    EXPECT_EQ(j["lParam"], 4294967295u);
    EXPECT_EQ(listener->Wait(), 0);  // its count reached
}

TEST(MessageCommands, SignalsReachListenersAndTheirEndSessionEndsThem) {
    nrvtest::TestMachine m;
    auto listener = Listen(m, {});
    auto resume = m.Tool({"signal", "resume"});
    EXPECT_EQ(resume.out, "resume sent to 1 window\n");
    EXPECT_EQ(m.Tool({"signal", "devicechange", "config"}).out, "devicechange sent to 1 window\n");
    auto end = m.Tool({"signal", "endsession", "--logoff"});
    EXPECT_EQ(end.out, "session ended (1 window)\n");
    EXPECT_EQ(listener->Wait(), 0);
    EXPECT_FALSE(listener->ReadLine(
        std::chrono::milliseconds(100)));  // none of these is a registered message
    auto windows = m.Tool({"windows"});
    EXPECT_EQ(windows.out, "");
}

TEST(MessageCommands, BadArgumentsFailWithUsage) {
    nrvtest::TestMachine m;
    const std::vector<std::vector<std::string>> cases = {
        {"post", "HARDWARE ALERT", "1"},
        {"post", "HARDWARE ALERT", "x", "0"},
        {"post", "HARDWARE ALERT", "1", "0", "--sned"},
        {"post", "0x1FFFFFFFF", "0", "0"},
        // Words of 32 bits, as the era's programs take them.
        {"post", "HARDWARE ALERT", "99999999999999", "-1"},
        {"post", "HARDWARE ALERT", "-1", "0"},
        {"post", "HARDWARE ALERT", "0", "-2147483649"},
        {"signal"},
        {"signal", "reboot"},
        {"signal", "resume", "now"},
        {"signal", "devicechange", "sideways"},
        {"listen", "--count"},
        {"listen", "--loud"},
        {"windows", "--all"},
    };
    for (const auto& args : cases) {
        auto r = m.Tool(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(r.err.find("nrvmachine " + args[0] + ": "), 0u) << r.err;
    }
    auto listenTimeout = m.Tool({"listen", "--count", "1", "--timeout", "1"});
    EXPECT_EQ(listenTimeout.exitCode, 1);
    EXPECT_NE(listenTimeout.err.find("0 of 1"), std::string::npos) << listenTimeout.err;
}

TEST(MessageCommands, ADamagedWindowTableIsSaidAndNothingClaimedToHaveGone) {
    nrvtest::TestMachine m;
    for (const char* file : {"desktop.db-wal", "desktop.db-shm"})
        std::filesystem::remove(m.Root() / file);
    std::ofstream(m.Root() / "desktop.db") << "not a database";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"post", "0x0111", "57664", "0"},
                                               {"post", "0x0111", "57664", "0", "--send"},
                                               {"signal", "endsession"},
                                               {"signal", "resume"},
                                               {"shutdown"}}) {
        auto r = m.Tool(args);
        EXPECT_NE(r.exitCode, 0) << args[0] << " " << args[1 % args.size()];
        EXPECT_NE(r.err.find("desktop.db"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
    }
}

TEST(MessageCommands, AMachineNotBootedSaysSo) {
    nrvtest::TestMachine m;
    EXPECT_EQ(m.Tool({"shutdown"}).out, "machine not booted: nothing to shut down\n");
    auto sc = m.Tool({"sc", "query"});
    EXPECT_EQ(sc.exitCode, 1);
    EXPECT_NE(sc.err.find("the machine is not booted; run nrvmachine boot"), std::string::npos)
        << sc.err;
}

}  // namespace
