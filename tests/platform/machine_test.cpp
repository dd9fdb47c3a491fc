#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/machine.h"
#include "platform/machine_clock.h"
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
