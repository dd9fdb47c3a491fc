#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/test_machine.h"

namespace {

TEST(Machine, InitWritesSettingsThatTheLayerReads) {
    nrvtest::TestMachine m({"--platform", "win95", "--user", "ana", "--no-admin"});
    const auto& s = nrv::Machine::Current().Settings();
    EXPECT_EQ(s.platform, nrv::PlatformKind::Win95);
    EXPECT_EQ(s.user, "ana");
    EXPECT_FALSE(s.admin);
    EXPECT_EQ(s.windowsDirectory, "C:\\WINDOWS");
    EXPECT_EQ(s.systemDirectory, "C:\\WINDOWS\\SYSTEM");
}

TEST(Machine, BadInitArgumentsAndDamagedMachinesFailWithExitTwo) {
    nrvtest::TestMachine m;
    EXPECT_EQ(m.Tool({"init", (m.Root() / "x").string(), "--platform", "os2"}).exitCode, 2);
    auto again = m.Tool({"init", m.Root().string()});
    EXPECT_NE(again.exitCode, 0);
    auto missing = nrvtest::RunProgram({NRVMACHINE_BIN, "--machine", "/nonexistent/m", "boot"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("no machine"), std::string::npos);
}

TEST(Machine, EveryThreadReadsAWholeMachineWhileAnotherSwitchesMachines) {
    nrvtest::TestMachine a({"--user", "ana"});
    nrvtest::TestMachine b({"--user", "bea"});
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                // A reference taken before a switch stays readable after it.
                const nrv::Machine& m = nrv::Machine::Current();
                const auto root = m.Root();
                const auto& user = m.Settings().user;
                bool isA = root == a.Root() && user == "ana";
                bool isB = root == b.Root() && user == "bea";
                if (!isA && !isB) ++badReads;
                nrv::MachineNowMicros();
            }
        });
    for (int i = 0; i < 200; ++i) (i % 2 ? a : b).Select();
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(badReads, 0);
    a.Select();
    EXPECT_EQ(nrv::Machine::Current().Root(), a.Root());
    EXPECT_EQ(nrv::Machine::Current().Settings().user, "ana");
}

TEST(MachineClock, VirtualClockMovesOnlyWhenAdvanced) {
    nrvtest::TestMachine m;
    nrv::MakeMachineClockVirtual(1'000'000'000'000);
    EXPECT_EQ(nrv::MachineTickCount(), 0u);
    nrv::AdvanceVirtualMicros(1'500'000);
    EXPECT_EQ(nrv::MachineTickCount(), 1500u);
    nrv::SetTickOffset(0xFFFFFFFFu - 499);
    nrv::AdvanceVirtualMicros(1'000'000);
    EXPECT_EQ(nrv::MachineTickCount(), 2000u);  // wrapped
}

TEST(Codepage, RoundTripsWindows1252) {
    std::string cp = "Ol\xe1 \x80 \x93x\x94";
    std::string utf8 = nrv::Cp1252ToUtf8(cp);
    EXPECT_EQ(utf8, "Olá € “x”");
    EXPECT_EQ(nrv::Utf8ToCp1252(utf8), cp);
    std::string out;
    EXPECT_FALSE(nrv::Utf8ToCp1252("日", out));
    EXPECT_EQ(out, "?");
}

}  // namespace

namespace {

TEST(Machine, FailedInitLeavesNoHalfMadeMachine) {
    auto parent = nrvtest::MakeTempDir("nrvinit");
    std::ofstream(parent / "bad.json") << "{ not json";
    auto fresh = parent / "fresh";
    auto r = nrvtest::RunProgram(
        {NRVMACHINE_BIN, "init", fresh.string(), "--hardware", (parent / "bad.json").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(fresh));

    // In a directory that already held something, only what init made goes again.
    auto used = parent / "used";
    std::filesystem::create_directories(used);
    std::ofstream(used / "keep.txt") << "mine";
    r = nrvtest::RunProgram(
        {NRVMACHINE_BIN, "init", used.string(), "--hardware", (parent / "bad.json").string()});
    EXPECT_NE(r.exitCode, 0);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(used))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
    std::filesystem::remove_all(parent);
}

}  // namespace
