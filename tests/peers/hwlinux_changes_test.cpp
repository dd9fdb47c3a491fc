// NRVHCI.DLL for Linux machines follows the machine: a changed kernel file is answered at the
// next request, smartctl's reports are kept for their interval, and the library remembers the
// cover removals and CRC counts it saw.
#include <gtest/gtest.h>

#include "tests/peers/nhci_client.h"
#include "tests/support/linux_fixture.h"

namespace {

using nrvtest::Ask;
using nrvtest::Index32;
using nrvtest::NhciLibrary;

std::uint8_t Status(DWORD cls, DWORD function, std::uint32_t index, bool index8 = false) {
    auto input =
        index8 ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(index)} : Index32(index);
    auto a = Ask(cls, function, 1, input, 0, NhciLibrary::Linux());
    EXPECT_EQ(a.result, 0u);
    return a.out[0];
}

std::uint32_t Temperature() {
    auto a = Ask(0x13, 0x00, 4, {}, 0, NhciLibrary::Linux());
    EXPECT_EQ(a.result, 0u);
    return nrvtest::U32At(a.out, 0);
}

std::vector<std::uint8_t> CoverRemoval() {
    auto a = Ask(0x1B, 0x00, 7, {}, 0, NhciLibrary::Linux());
    EXPECT_EQ(a.result, 0u);
    return a.out;
}

std::uint32_t IdeStatus(std::uint32_t drive) {
    auto a = Ask(0x05, 0x00, 118, Index32(drive), 0, NhciLibrary::Linux());
    EXPECT_EQ(a.result, 0u);
    return nrvtest::U32At(a.out, 29);
}

struct FileChange {
    const char* what;
    const char* file;
    const char* content;
    std::uint8_t status;
};

TEST(LinuxHardwareChanges, BatteryStatusFollowsItsFiles) {
    const FileChange changes[] = {
        {"full charge below 80 % of the design", "energy_full", "42000000", 3},
        {"back above", "energy_full", "50000000", 2},
        {"a dead battery has failed", "health", "Dead", 5},
        {"a charger fault", "health", "Overheat", 4},
        {"good again", "health", "Good", 2},
        {"on mains, not charging, far below the end threshold", "capacity", "40", 4},
        {"at the end threshold", "capacity", "79", 2},
    };
    nrvtest::LinuxFixtureMachine m("laptop");
    ASSERT_EQ(Status(0x23, 0x8F, 0), 2);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        m.Tree().Write(std::string("sys/class/power_supply/BAT0/") + c.file, c.content);
        EXPECT_EQ(Status(0x23, 0x8F, 0), c.status);
    }
    m.Tree().Write("sys/class/power_supply/BAT0/present", "0");
    EXPECT_EQ(Ask(0x23, 0x8F, 1, Index32(0), 0, NhciLibrary::Linux()).result, 1u);
    EXPECT_EQ(Status(0x23, 0x8F, 1), 3) << "the other battery keeps its index";
}

TEST(LinuxHardwareChanges, EccStatusFollowsTheEdacCounts) {
    nrvtest::LinuxFixtureMachine m("server");
    const std::string mc = "sys/devices/system/edac/mc/mc0/";
    ASSERT_EQ(Status(0x06, 0x04, 3, true), 2);
    m.Tree().Write(mc + "dimm3/dimm_ce_count", "12");
    EXPECT_EQ(Status(0x06, 0x04, 3, true), 3);
    // Errors without a module go to the first module that is still normal.
    m.Tree().Write(mc + "ce_noinfo_count", "15");
    EXPECT_EQ(Status(0x06, 0x04, 0, true), 4);
    EXPECT_EQ(Status(0x06, 0x04, 2, true), 2);
    // The module is found by its locator in the label, wherever EDAC lists it.
    m.Tree().Write(mc + "dimm0/dimm_label", "CPU_SrcID#0_MC#0_Chan#1_DIMM_B2");
    m.Tree().Write(mc + "dimm3/dimm_label", "CPU_SrcID#0_MC#0_Chan#0_DIMM_A1");
    m.Tree().Write(mc + "ce_noinfo_count", "0");
    EXPECT_EQ(Status(0x06, 0x04, 0, true), 3);
    EXPECT_EQ(Status(0x06, 0x04, 3, true), 2);
}

TEST(LinuxHardwareChanges, TemperatureAgainstItsLimits) {
    const FileChange changes[] = {
        {"at the maximum", "sys/class/hwmon/hwmon1/temp2_input", "90000", 2},
        {"at the critical limit of another sensor", "sys/class/hwmon/hwmon2/temp1_input", "70000",
         1},
        {"below again", "sys/class/hwmon/hwmon2/temp1_input", "35000", 2},
        {"all normal", "sys/class/hwmon/hwmon1/temp2_input", "40000", 0},
        {"a critical alarm", "sys/class/hwmon/hwmon2/temp1_crit_alarm", "1", 1},
    };
    nrvtest::LinuxFixtureMachine m("desktop");
    ASSERT_EQ(Temperature(), 0u);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        m.Tree().Write(c.file, c.content);
        EXPECT_EQ(Temperature(), c.status);
    }
}

TEST(LinuxHardwareChanges, ThermalZoneAtItsCriticalTripPoint) {
    nrvtest::LinuxFixtureMachine m("laptop");
    ASSERT_EQ(Temperature(), 0u);
    m.Tree().Write("sys/class/thermal/thermal_zone0/temp", "128000");
    EXPECT_EQ(Temperature(), 1u);
}

TEST(LinuxHardwareChanges, MachineChecksMarkTheirPackage) {
    nrvtest::LinuxFixtureMachine m("server");
    ASSERT_EQ(Status(0x00, 0x8B, 0), 2);
    std::string interrupts = nrvtest::ReadLinuxFixtureFile("server", "proc/interrupts");
    // Logical processor 2 belongs to package 0.
    interrupts.replace(interrupts.find("MCE:") + 4 + 2 * 11, 11, "          1");
    m.Tree().Write("proc/interrupts", interrupts);
    EXPECT_EQ(Status(0x00, 0x8B, 0), 3);
}

TEST(LinuxHardwareChanges, EachIntrusionIsDatedWhenFirstSeen) {
    nrvtest::LinuxFixtureMachine m("desktop");
    const std::string alarm = "sys/class/hwmon/hwmon1/intrusion0_alarm";
    EXPECT_EQ(nrvtest::U16At(CoverRemoval(), 0), 1980);
    ASSERT_EQ(m.Machine().Tool({"clock", "advance", "3723"}).exitCode, 0);  // 01:02:03
    m.Tree().Write(alarm, "1");
    const std::vector<std::uint8_t> first = {0xD1, 0x07, 1, 1, 1, 2, 3};  // 2001-01-01 01:02:03
    EXPECT_EQ(CoverRemoval(), first);
    ASSERT_EQ(m.Machine().Tool({"clock", "advance", "60"}).exitCode, 0);
    EXPECT_EQ(CoverRemoval(), first) << "still the same removal";
    m.Tree().Write(alarm, "0");  // cleared by the administrator
    EXPECT_EQ(CoverRemoval(), first);
    ASSERT_EQ(m.Machine().Tool({"clock", "advance", "60"}).exitCode, 0);
    m.Tree().Write(alarm, "1");
    const std::vector<std::uint8_t> second = {0xD1, 0x07, 1, 1, 1, 4, 3};
    EXPECT_EQ(CoverRemoval(), second);
}

TEST(LinuxHardwareChanges, SmartctlReportsAreKeptForTheirInterval) {
    nrvtest::LinuxFixtureMachine m("desktop");
    ASSERT_EQ(IdeStatus(0), 2u);
    std::string report = nrvtest::ReadLinuxFixtureFile("desktop", "smartctl/sda.json");
    const std::string passed = "\"smart_status\": {\n  \"passed\": true";
    ASSERT_NE(report.find(passed), std::string::npos);
    report.replace(report.find(passed), passed.size(), "\"smart_status\": {\n  \"passed\": false");
    m.Tree().Write("smartctl/sda.json", report);
    ASSERT_EQ(m.Machine().Tool({"clock", "advance", "1799"}).exitCode, 0);
    EXPECT_EQ(IdeStatus(0), 2u) << "smartctl is not asked again within its interval";
    ASSERT_EQ(m.Machine().Tool({"clock", "advance", "1"}).exitCode, 0);
    EXPECT_EQ(IdeStatus(0), 3u);
}

TEST(LinuxHardwareChanges, ARisingCrcCountReportsCrcErrors) {
    nrvtest::LinuxFixtureMachine m("desktop");
    ASSERT_EQ(IdeStatus(0), 2u);  // the count first seen, 0, is the drive's baseline
    std::string report = nrvtest::ReadLinuxFixtureFile("desktop", "smartctl/sda.json");
    const std::string crc = "\"UDMA_CRC_Error_Count\"";
    const std::string raw = "\"raw\": {\n     \"value\": 0";
    std::size_t at = report.find(raw, report.find(crc));
    ASSERT_NE(at, std::string::npos);
    report.replace(at, raw.size(), "\"raw\": {\n     \"value\": 7");
    m.Tree().Write("smartctl/sda.json", report);
    ASSERT_EQ(m.Machine().Tool({"clock", "advance", "1800"}).exitCode, 0);
    EXPECT_EQ(IdeStatus(0), 4u);
    EXPECT_EQ(IdeStatus(1), 3u) << "the failing drive still predicts its failure";
}

TEST(LinuxHardwareChanges, AMonitorUnpluggedIsGone) {
    nrvtest::LinuxFixtureMachine m("desktop");
    ASSERT_EQ(Ask(0x14, 0x00, 480, {1}, 0, NhciLibrary::Linux()).result, 0u);
    m.Tree().Write("sys/class/drm/card0-HDMI-A-1/status", "disconnected");
    EXPECT_EQ(Ask(0x14, 0x00, 480, {1}, 0, NhciLibrary::Linux()).result, 1u);
}

}  // namespace
