// NRVHCI.DLL for Linux machines on the fixture trees of four machines: every request of
// the contract answered from their /sys, /proc and smartctl output, field by field.
#include <gtest/gtest.h>

#include <variant>

#include "tests/peers/nhci_client.h"
#include "tests/support/linux_fixture.h"

namespace {

using nrvtest::Ask;
using nrvtest::Index32;
using nrvtest::NhciLibrary;

struct U8 {
    std::size_t offset;
    std::uint32_t value;
};
struct U16 {
    std::size_t offset;
    std::uint32_t value;
};
struct U32 {
    std::size_t offset;
    std::uint32_t value;
};
struct Text {
    std::size_t offset, room;
    std::string value;
};
using Field = std::variant<U8, U16, U32, Text>;
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

struct Case {
    const char* what;
    DWORD cls, function, size;
    std::vector<std::uint8_t> input;
    DWORD result;
    std::vector<Field> fields;
};

const std::vector<std::uint8_t> kNone;
std::vector<std::uint8_t> Index8(std::uint8_t i) {
    return {i};
}
std::vector<std::uint8_t> Scsi(std::uint8_t c, std::uint8_t b, std::uint8_t t, std::uint8_t l) {
    return {c, b, t, l};
}

void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    auto a = Ask(c.cls, c.function, c.size, c.input, 0, NhciLibrary::Linux());
    ASSERT_EQ(a.result, c.result);
    for (const Field& f : c.fields) {
        std::visit(
            Overloaded{[&](const U8& v) { EXPECT_EQ(a.out.at(v.offset), v.value) << v.offset; },
                       [&](const U16& v) {
                           EXPECT_EQ(nrvtest::U16At(a.out, v.offset), v.value) << v.offset;
                       },
                       [&](const U32& v) {
                           EXPECT_EQ(nrvtest::U32At(a.out, v.offset), v.value) << v.offset;
                       },
                       [&](const Text& v) {
                           EXPECT_EQ(nrvtest::TextAt(a.out, v.offset, v.room), v.value) << v.offset;
                       }},
            f);
    }
}

// 2001-01-01 00:00:00, the machine clock's start in these tests.
const std::vector<Field> kClockStartDate = {U16{0, 2001}, U8{2, 1}, U8{3, 1},
                                            U8{4, 0},     U8{5, 0}, U8{6, 0}};

TEST(LinuxHardwareFixtures, Laptop) {
    nrvtest::LinuxFixtureMachine m("laptop");
    const Case cases[] = {
        {"portable system", 0x0E, 0x00, 129, kNone, 0, {U8{44, 2}}},
        {"serial number", 0x0E, 0x1B, 17, kNone, 0, {Text{0, 17, "PF3KX2QW"}}},
        {"temperature normal", 0x13, 0x00, 4, kNone, 0, {U32{0, 0}}},
        {"no cover sensor", 0x1B, 0x00, 7, kNone, 1, {}},
        {"one package", 0x00, 0x8B, 1, Index32(0), 0, {U8{0, 2}}},
        {"no second package", 0x00, 0x8B, 1, Index32(1), 1, {}},
        {"package record",
         0x00,
         0x00,
         233,
         Index32(0),
         0,
         {U32{0, 4400}, U8{4, 1}, U8{5, 140}, U32{6, 0},
          Text{10, 223, "Norcore N7-1145 @ 2.60GHz"}}},
        {"NVMe drive as IDE drive 0",
         0x05,
         0x00,
         118,
         Index32(0),
         0,
         {U32{0, 1}, U32{17, 488386}, U32{21, 0}, U32{25, 1}, U32{29, 2}, U8{33, 0},
          Text{36, 21, "S4DYNX0R712345"}, Text{57, 9, "4L1QFXV7"},
          Text{66, 51, "Veltra PN512 NVMe 512GB"}, U8{117, 0}}},
        {"no second drive", 0x05, 0x00, 118, Index32(1), 1, {}},
        {"no SCSI controller", 0x15, 0x72, 1, Index8(0), 1, {}},
        {"SO-DIMM, capped at the record's 255 MB",
         0x06,
         0x00,
         232,
         Index8(0),
         0,
         {U8{0, 255}, U8{1, 4}, U8{2, 1}, Text{111, 121, "0A1B2C3D"}}},
        {"second SO-DIMM", 0x06, 0x00, 232, Index8(1), 0, {Text{111, 121, "0A1B2C7E"}}},
        {"no third socket", 0x06, 0x00, 232, Index8(2), 1, {}},
        {"no EDAC: ECC absent", 0x06, 0x04, 1, Index8(0), 0, {U8{0, 1}}},
        {"panel from its EDID",
         0x14,
         0x00,
         480,
         Index8(0),
         0,
         {U32{128, 1}, Text{260, 128, "LP140WF9-SPF1"}, Text{388, 71, ""}, Text{459, 8, "CVN"},
          U8{467, 0}, U8{471, 0}}},
        {"disconnected output is no monitor", 0x14, 0x00, 480, Index8(1), 1, {}},
        {"battery 0 at 90 %",
         0x23,
         0x00,
         147,
         Index32(0),
         0,
         {Text{47, 37, " 4127"}, U32{84, 57000}, U32{102, 51340}}},
        {"battery 0 normal", 0x23, 0x8F, 1, Index32(0), 0, {U8{0, 2}}},
        {"battery 1 at 75 % is degraded", 0x23, 0x8F, 1, Index32(1), 0, {U8{0, 3}}},
        {"no third battery", 0x23, 0x8F, 1, Index32(2), 1, {}},
        {"PC Card slot 0", 0x2A, 0x16E, 2, Index32(0), 0, {U16{0, 1}}},
        {"slot 0 safe", 0x2A, 0x175, 1, Index32(0), 0, {U8{0, 2}}},
        {"the modem card",
         0x2A,
         0x00,
         376,
         Index32(0),
         0,
         {Text{0, 80, "Tessaro"}, Text{80, 296, "56K FAX MODEM PC CARD"}}},
        {"no slot 1", 0x2A, 0x16E, 2, Index32(1), 1, {}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(LinuxHardwareFixtures, ServerWithEdacAndIntrusion) {
    nrvtest::LinuxFixtureMachine m("server");
    const Case cases[] = {
        {"rack server is a desktop", 0x0E, 0x00, 129, kNone, 0, {U8{44, 1}}},
        {"serial number", 0x0E, 0x1B, 17, kNone, 0, {Text{0, 17, "SRV7781203"}}},
        {"temperatures under their maxima", 0x13, 0x00, 4, kNone, 0, {U32{0, 0}}},
        // The alarm is set at the library's first look: the removal is dated then, and answered
        // from the next request on (below), so a first start takes no removal as its baseline.
        {"intrusion set at first sight: not answered yet", 0x1B, 0x00, 7, kNone, 0, {U16{0, 1980}}},
        {"package 0 normal", 0x00, 0x8B, 1, Index32(0), 0, {U8{0, 2}}},
        {"package 1 counted threshold interrupts", 0x00, 0x8B, 1, Index32(1), 0, {U8{0, 3}}},
        {"package 1 record", 0x00, 0x00, 233, Index32(1), 0, {U32{6, 1}, U8{4, 4}, U8{5, 85}}},
        {"DIMM_A1 ECC normal", 0x06, 0x04, 1, Index8(0), 0, {U8{0, 2}}},
        {"DIMM_A2 with 27 corrected errors", 0x06, 0x04, 1, Index8(1), 0, {U8{0, 3}}},
        {"DIMM_B2 with 3 corrected errors", 0x06, 0x04, 1, Index8(3), 0, {U8{0, 2}}},
        {"empty socket DIMM_C1", 0x06, 0x04, 1, Index8(4), 0, {U8{0, 1}}},
        {"ECC walk ends", 0x06, 0x04, 1, Index8(6), 1, {}},
        {"registered DIMM",
         0x06,
         0x00,
         232,
         Index8(0),
         0,
         {U8{0, 255}, U8{1, 3}, U8{2, 1}, Text{111, 121, "3418D2F1"}}},
        {"empty socket record", 0x06, 0x00, 232, Index8(4), 0, {U8{0, 0}}},
        {"no IDE drive", 0x05, 0x00, 118, Index32(0), 1, {}},
        {"one SCSI host with one channel", 0x15, 0x72, 1, Index8(0), 0, {U8{0, 1}}},
        {"no second host", 0x15, 0x72, 1, Index8(1), 1, {}},
        {"disk at target 0", 0x1E, 0x6F, 4, Scsi(0, 0, 0, 0), 0, {U32{0, 1}}},
        {"disk at target 1", 0x1E, 0x6F, 4, Scsi(0, 0, 1, 0), 0, {U32{0, 1}}},
        {"nothing at target 2", 0x1E, 0x6F, 4, Scsi(0, 0, 2, 0), 0, {U32{0, 0}}},
        {"no channel 1", 0x1E, 0x6F, 4, Scsi(0, 1, 0, 0), 1, {}},
        {"SAS disk status, C: from the mount table",
         0x1F,
         0x00,
         81,
         Scsi(0, 0, 0, 0),
         0,
         {U8{0, 2}, U32{1, 1144641}, U32{77, 1u << 2}}},
        {"SAS disk identification",
         0x1E,
         0x00,
         121,
         Scsi(0, 0, 1, 0),
         0,
         {Text{3, 41, "VELTRA VS1200SAS"}, Text{44, 14, "C004"}, Text{58, 57, "WFK0A1C9"}}},
        {"no battery", 0x23, 0x8F, 1, Index32(0), 1, {}},
        {"no PC Card slot", 0x2A, 0x16E, 2, Index32(0), 1, {}},
        {"no monitor", 0x14, 0x00, 480, Index8(0), 1, {}},
    };
    for (const Case& c : cases) Check(c);
    ASSERT_EQ(m.Machine().Tool({"clock", "advance", "1"}).exitCode, 0);
    Check({"intrusion dated at the first look", 0x1B, 0x00, 7, kNone, 0, kClockStartDate});
}

// A virtual machine: no hwmon, thermal zones, DMI, batteries or display outputs; a virtio disk
// smartctl has no SMART of, beside zram and loop devices that are no disks.
TEST(LinuxHardwareFixtures, VirtualMachineWithoutSensors) {
    nrvtest::LinuxFixtureMachine m("vm");
    const Case cases[] = {
        {"no DMI: a desktop without a serial number", 0x0E, 0x00, 129, kNone, 0, {U8{44, 1}}},
        {"no temperature sensor", 0x13, 0x00, 4, kNone, 1, {}},
        {"no cover sensor", 0x1B, 0x00, 7, kNone, 1, {}},
        {"one package", 0x00, 0x8B, 1, Index32(0), 0, {U8{0, 2}}},
        {"the virtio disk: listed, not monitored, with the letters of its two file systems",
         0x05,
         0x00,
         118,
         Index32(0),
         0,
         {U32{0, 1}, U32{17, 20480}, U32{21, (1u << 2) | (1u << 3)}, U32{25, 0}, U32{29, 2},
          Text{66, 51, "vda"}}},
        {"zram and loop devices are no disks", 0x05, 0x00, 118, Index32(1), 1, {}},
        {"no SCSI drives", 0x15, 0x72, 1, Index8(0), 1, {}},
        {"no battery", 0x23, 0x8F, 1, Index32(0), 1, {}},
        {"no monitor", 0x14, 0x00, 480, Index8(0), 1, {}},
        {"no PC Card slot", 0x2A, 0x16E, 2, Index32(0), 1, {}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(LinuxHardwareFixtures, DesktopWithTwoDrives) {
    nrvtest::LinuxFixtureMachine m("desktop");
    const Case cases[] = {
        {"desktop", 0x0E, 0x00, 129, kNone, 0, {U8{44, 1}}},
        {"temperatures without limits or under them", 0x13, 0x00, 4, kNone, 0, {U32{0, 0}}},
        {"intrusion sensor never set: the baseline date",
         0x1B,
         0x00,
         7,
         kNone,
         0,
         {U16{0, 1980}, U8{2, 1}, U8{3, 1}, U8{4, 0}, U8{5, 0}, U8{6, 0}}},
        {"hard disk with CRC reporting",
         0x05,
         0x00,
         118,
         Index32(0),
         0,
         {U32{0, 1}, U32{17, 1907729}, U32{21, (1u << 2) | (1u << 3)}, U32{25, 1}, U32{29, 2},
          Text{36, 21, "ZFL1K2M3"}, Text{57, 9, "SC60"}, Text{66, 51, "Veltra DT2000 2TB"},
          U8{117, 6}}},
        {"failing SSD: prediction, failing attribute 5",
         0x05,
         0x00,
         118,
         Index32(1),
         0,
         {U32{21, 1u << 4}, U32{29, 3}, U8{33, 5}, Text{66, 51, "Veltra SX500 500GB SSD"}}},
        {"the optical drive is removable: no third drive", 0x05, 0x00, 118, Index32(2), 1, {}},
        {"ATA disks are not SCSI drives", 0x15, 0x72, 1, Index8(0), 1, {}},
        {"first monitor, name and serial descriptors",
         0x14,
         0x00,
         480,
         Index8(0),
         0,
         {U32{128, 1}, Text{260, 128, "NV27Q"}, Text{388, 71, "NVQ2740119"}, Text{459, 8, "NVL"}}},
        {"second monitor, serial number field",
         0x14,
         0x00,
         480,
         Index8(1),
         0,
         {Text{260, 128, "NV24F"}, Text{388, 71, "16843009"}}},
        {"no third monitor", 0x14, 0x00, 480, Index8(2), 1, {}},
        {"twelve threads, one package", 0x00, 0x8B, 1, Index32(1), 1, {}},
        {"package speed from cpuinfo",
         0x00,
         0x00,
         233,
         Index32(0),
         0,
         {U32{0, 3500}, Text{10, 223, "Norcore R5 5600 6-Core Processor"}}},
        {"empty socket", 0x06, 0x00, 232, Index8(1), 0, {U8{0, 0}}},
        {"four sockets", 0x06, 0x00, 232, Index8(4), 1, {}},
        {"no battery: not portable", 0x23, 0x8F, 1, Index32(0), 1, {}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(LinuxHardwareFixtures, WithoutItsConfigTheLibraryHasNoMachine) {
    nrvtest::TestMachine m;  // the description-driven library's machine
    DWORD version = 0;
    EXPECT_EQ(NhciLibrary::Linux().getVersion(&version), 6u);
    EXPECT_EQ(Ask(0x13, 0x00, 4, kNone, 0, NhciLibrary::Linux()).result, 6u);
}

TEST(LinuxHardwareFixtures, VersionIsTheContracts) {
    nrvtest::LinuxFixtureMachine m("desktop");
    DWORD version = 0;
    ASSERT_EQ(NhciLibrary::Linux().getVersion(&version), 0u);
    EXPECT_EQ(version, 0x40024u);
}

}  // namespace
