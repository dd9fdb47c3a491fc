// The identifier and insertion strings of every alert type's event log entry, from crafted
// device records, and the message file's texts that take them.
#include "agent/alerts/event_strings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "agent/alerts/alert_locator.h"
#include "agent/config/alert_settings.h"
#include "agent/monitor/hardware_probe.h"
#include "platform/include/nrv/message_table.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/agent/fake_memory_sockets.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::FakeHardwareInterface;
using nrvtest::FakeModule;
using nrvtest::PutDword;
using nrvtest::PutText;
using nrvtest::PutWord;
using Strings = std::vector<std::string>;

// The result of one composition: the count, the identifier (0 when none was set) and the texts.
struct Composed {
    SHORT count = 0;
    DWORD eventId = 0;
    Strings strings;
};

Composed Compose(DWORD type, const AlertDetail* detail) {
    Composed c;
    LPSTR* strings = reinterpret_cast<LPSTR*>(0x1);
    c.count = ComposeEventStrings(type, detail, &strings, &c.eventId);
    if (c.count <= 0) {
        EXPECT_EQ(strings, nullptr) << "type " << type << ": nothing is allocated";
    }
    for (SHORT i = 0; i < c.count; ++i) c.strings.emplace_back(strings[i]);
    FreeEventStrings(strings, c.count);
    return c;
}

Composed ComposeFor(DWORD type, DWORD_PTR locator, DWORD subKind = 0, DWORD extra = 0) {
    AlertDetail detail{locator, subKind, extra};
    return Compose(type, &detail);
}

// A machine three hours west of UTC whose hardware describes one of every item.
class EventStringsTest : public ::testing::Test {
protected:
    EventStringsTest() {
        CAlertSettings::ForgetProcessInitialisation();
        CHardwareProbe::ResetCache();
        nlohmann::json settings;
        std::ifstream(machine_.Root() / "machine.json") >> settings;
        settings["utcOffsetMinutes"] = -180;
        std::ofstream(machine_.Root() / "machine.json") << settings.dump();
        machine_.Select();

        std::vector<BYTE> serial(17, 0);
        PutText(serial, 0, "NRV-0042");
        fake_.Answer(0x0E, 0x1B, {}, 0, serial);

        std::vector<BYTE> ide(118, 0);  // drive 1: controller 0, unit 1
        PutDword(ide, 17, 1024);
        PutDword(ide, 21, 0xC);  // C: and D:
        ide[33] = 5;
        PutText(ide, 36, "IDESN  ");
        PutText(ide, 57, "FW1 ");
        PutText(ide, 66, "IDE MODEL ");
        fake_.Answer(0x05, 0x00, {1, 0, 0, 0}, 0, ide);

        // Only the drive at controller 2, bus 1, target 3, LUN 0 answers.
        std::vector<BYTE> status(81, 0), ident(121, 0);
        PutDword(status, 1, 2048);
        PutDword(status, 77, 0x10);  // E:
        PutText(ident, 3, "SCSI MODEL");
        PutText(ident, 44, "SFW");
        PutText(ident, 58, "SSN");
        PutWord(ident, 115, 7);
        fake_.Answer(0x1F, 0x00, {2, 1, 3, 0}, 0, status);
        fake_.Answer(0x1E, 0x00, {2, 1, 3, 0}, 0, ident);

        nrvtest::AnswerMemorySockets(fake_, {{32, 0, 70, ""}, {0, 0, 0, ""}, {64, 3, 60, "MS2 "}});

        std::vector<BYTE> monitor(480, 0);
        PutText(monitor, 260, "MON MODEL");
        PutText(monitor, 388, "MONSN");
        PutText(monitor, 459, "MAKER");
        fake_.Answer(0x14, 0x00, {1}, 0, monitor);

        std::vector<BYTE> cpu(233, 0);
        PutDword(cpu, 0, 450);
        cpu[4] = 4;
        cpu[5] = 49;
        PutDword(cpu, 6, 1);
        PutText(cpu, 10, "CPU MODEL  ");
        fake_.Answer(0x00, 0x00, {0, 0, 0, 0}, 0, cpu);

        std::vector<BYTE> battery(147, 0);
        PutText(battery, 47, "BATSN ");
        PutDword(battery, 84, 1000);
        PutDword(battery, 102, 800);
        fake_.Answer(0x23, 0x00, {1, 0, 0, 0}, 0, battery);

        std::vector<BYTE> card(376, 0);
        PutText(card, 0, "ACME ");
        PutText(card, 80, "MODEM 56K");
        fake_.Answer(0x2A, 0x00, {1, 0, 0, 0}, 0, card);
        fake_.Answer(0x2A, 0x00, {2, 0, 0, 0}, 10, card);  // accepted without a description
        fake_.Answer(0x2A, 0x00, {3, 0, 0, 0}, 1);         // no such slot
    }
    ~EventStringsTest() override { CAlertSettings::ForgetProcessInitialisation(); }

    nrvtest::TestMachine machine_;
    FakeHardwareInterface fake_;
};

const std::string kIdeLocation = "Controlador de Disco 0, Unidade de Disco R\xEDgido 1";
const Strings kIdeFailure = {"1736-5", "C:D:",  kIdeLocation, "IDE MODEL",
                             "1024",   "IDESN", "FW1",        "NRV-0042"};
const DWORD kIde1 = MakeIdeDriveLocator(1, 0xC);
const DWORD kScsi3 = MakeScsiDriveLocator(3, 0, 0x10);
const DWORD kBus1Controller2 = MakeScsiDriveExtra(1, 2);

struct Case {
    const char* what;
    DWORD type;
    AlertDetail detail;
    DWORD eventId;
    Strings strings;
};

std::vector<Case> EveryType() {
    static const DWORD coverTime = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    const auto cover = reinterpret_cast<DWORD_PTR>(&coverTime);
    return {
        {"IDE drive normal",
         0,
         {kIde1, 1, 0},
         0x800203EA,
         {"C:D:", "IDE MODEL", "IDESN", "NRV-0042"}},
        {"SCSI drive normal",
         0,
         {kScsi3, 2, kBus1Controller2},
         0x800203EA,
         {"E:", "SCSI MODEL", "SSN", "NRV-0042"}},
        {"IDE failure", 1, {kIde1, 1, 0}, 0x800203EB, kIdeFailure},
        {"SCSI failure",
         1,
         {kScsi3, 2, 0x0A},
         0x800203EB,
         {"6636-7", "E:", "Bus 1, Dispositivo 3", "SCSI MODEL", "2048", "SSN", "SFW", "NRV-0042"}},
        {"failure of another sub-kind reads a SCSI drive",
         1,
         {kScsi3, 0, 0x0A},
         0x800203EB,
         {"6636-7", "E:", "Bus 1, Dispositivo 3", "SCSI MODEL", "2048", "SSN", "SFW", "NRV-0042"}},
        {"temperature normal", 2, {}, 0x800203E8, {}},
        {"temperature critical", 3, {}, 0x800203E9, {}},
        {"cover removed, local time", 5, {cover, 0, 0}, 0x800203F2, {"11/14/23", "19:13:20"}},
        {"SCSI status",
         6,
         {MakeScsiDriveLocator(3, 0, 0), 0x42, kBus1Controller2},
         0x800203EC,
         {"66", "2", "1", "3"}},
        {"ECC normal", 7, {0x102, 0, 0}, 0x800203ED, {"2"}},
        {"ECC errors", 8, {2, 0, 0}, 0x800203EE, {"2", "MS2", "DIMM", "64"}},
        {"monitor normal, temperature", 9, {1, 0, 0}, 0x800203EF, {"Temperatura"}},
        {"monitor normal, hardware", 9, {2, 0, 0}, 0x800203EF, {"Hardware"}},
        {"monitor thermal",
         10,
         {MakeMonitorLocator(1, 1), 0, 0},
         0x800203F0,
         {"Temperatura", "TMP", "MONSN", "MON MODEL", "MAKER"}},
        {"monitor condition 64",
         11,
         {MakeMonitorLocator(1, 64), 0, 0},
         0x800203F0,
         {"Hardware", "", "MONSN", "MON MODEL", "MAKER"}},
        {"CPU normal", 14, {}, 0x800203F3, {}},
        {"CPU errors", 15, {0, 0, 0}, 0x800203F4, {"CPU MODEL  ", "450", "49", "1", "NRV-0042"}},
        {"Ultra ATA, whatever the sub-kind", 16, {kIde1, 0, 0}, 0x800203F5, kIdeFailure},
        {"battery degraded", 18, {1, 0, 0}, 0x800203F6, {"2", "20", "BATSN ", "NRV-0042"}},
        {"battery charge", 19, {1, 0, 0}, 0x800203F7, {"2", "BATSN ", "NRV-0042"}},
        {"battery back to normal", 17, {1, 0, 0}, 0x800203FB, {"2", "BATSN ", "NRV-0042"}},
        {"battery failed", 20, {1, 0, 0}, 0x800203F7, {"2", "BATSN ", "NRV-0042"}},
        {"PC Card safe", 21, {3, 0, 0}, 0x800203F8, {"3"}},
        {"PC Card warning", 22, {1, 0, 0}, 0x800203F9, {"ACME ", "MODEM 56K", "1"}},
        {"PC Card critical", 23, {1, 0, 0}, 0x800203FA, {"ACME ", "MODEM 56K", "1"}},
        {"PC Card critical, result 10", 23, {2, 0, 0}, 0x800203FA, {"2"}},
    };
}

TEST_F(EventStringsTest, EveryTypeHasItsIdentifierAndStrings) {
    for (const auto& c : EveryType()) {
        Composed got = Compose(c.type, &c.detail);
        EXPECT_EQ(got.count, static_cast<SHORT>(c.strings.size())) << c.what;
        EXPECT_EQ(got.eventId, c.eventId) << c.what;
        EXPECT_EQ(got.strings, c.strings) << c.what;
    }
}

TEST_F(EventStringsTest, MonitorConditionMnemonics) {
    const std::pair<DWORD, const char*> mnemonics[] = {
        {1, "TMP"}, {2, "VTG"}, {4, "CRN"}, {8, "HDF"}, {16, "VDF"}, {32, "IOC"}, {3, ""}, {0, ""}};
    for (const auto& [code, mnemonic] : mnemonics) {
        Composed got = ComposeFor(10, MakeMonitorLocator(1, code));
        ASSERT_EQ(got.count, 5) << code;
        EXPECT_EQ(got.strings[0], code == 1 ? "Temperatura" : "Hardware") << code;
        EXPECT_EQ(got.strings[1], mnemonic) << code;
    }
    // The monitor index is bits 16-23: monitor 2 has no description here.
    EXPECT_EQ(ComposeFor(11, MakeMonitorLocator(2, 8)).strings,
              (Strings{"Hardware", "HDF", "", "", ""}));
}

TEST_F(EventStringsTest, FailedQueriesGiveEmptyTextsAndZeros) {
    EXPECT_EQ(ComposeFor(1, MakeIdeDriveLocator(4, 0), 1).strings,
              (Strings{"1736-0", "", "Controlador de Disco 2, Unidade de Disco R\xEDgido 0", "",
                       "0", "", "", "NRV-0042"}));
    // Only the drive at controller 2, bus 1, target 3 answers: bus 0 finds nothing.
    EXPECT_EQ(ComposeFor(1, kScsi3, 2, MakeScsiDriveExtra(0, 2)).strings,
              (Strings{"6636-0", "", "Bus 0, Dispositivo 3", "", "0", "", "", "NRV-0042"}));
    EXPECT_EQ(ComposeFor(18, 3).strings, (Strings{"4", "0", "", "NRV-0042"}));
}

TEST_F(EventStringsTest, FailuresAndTypesWithoutAnIdentifier) {
    // A PC Card query that answers neither 0 nor 10 fails the composition.
    Composed card = ComposeFor(23, 3);
    EXPECT_EQ(card.count, -1);
    EXPECT_EQ(card.eventId, 0x800203FAu);
    EXPECT_EQ(ComposeFor(22, 3).count, -1);
    // Every type that reads the detail fails without one; the others do not need it.
    for (DWORD type :
         {0u, 1u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u})
        EXPECT_EQ(Compose(type, nullptr).count, -1) << type;
    for (DWORD type : {2u, 3u, 14u}) {
        Composed c = Compose(type, nullptr);
        EXPECT_EQ(c.count, 0) << type;
        EXPECT_NE(c.eventId, 0u) << type;
    }
    // A cover removal without its time value fails as a missing detail does.
    EXPECT_EQ(ComposeFor(5, 0).count, -1);
    // No identifier, no strings, and the caller's identifier left alone.
    for (DWORD type : {4u, 13u, 24u, 0xFFFFFFFFu}) {
        AlertDetail detail{1, 1, 1};
        LPSTR* strings = nullptr;
        DWORD id = 0x1234;
        EXPECT_EQ(ComposeEventStrings(type, &detail, &strings, &id), 0) << type;
        EXPECT_EQ(id, 0x1234u) << type;
        EXPECT_EQ(strings, nullptr) << type;
    }
    DWORD id = 0;
    EXPECT_EQ(ComposeEventStrings(2, nullptr, nullptr, &id), -1);
    FreeEventStrings(nullptr, 0);
}

TEST_F(EventStringsTest, CoverTimeTheCalendarCannotShowGivesEmptyTexts) {
    static const DWORD after2038 = 0x90000000;
    EXPECT_EQ(ComposeFor(5, reinterpret_cast<DWORD_PTR>(&after2038)).strings, (Strings{"", ""}));
}

// The sockets of the machine: socket 0 exchanged, socket 1 empty, socket 2 as it was.
TEST_F(EventStringsTest, MemoryChangeListsTheChangedSocketsAndBothConfigurations) {
    nrvtest::AnswerMemorySockets(fake_, {{64, 3, 60, "A1"}, {0, 0, 0, ""}, {32, 0, 70, ""}});
    {
        CAlertSettings settings;
        ASSERT_TRUE(settings.Open());  // the first start stores the snapshot
    }
    nrvtest::AnswerMemorySockets(fake_, {{128, 3, 60, "B2  "}, {0, 0, 0, ""}, {32, 0, 70, ""}});
    Composed got = ComposeFor(12, 5);
    EXPECT_EQ(got.eventId, 0x800203F1u);
    EXPECT_EQ(got.strings, (Strings{"0, 2",
                                    "Soquete #0: 64 MB, DIMM, 60 nsS/N A1\n"
                                    "Soquete #1: 0 MB,  , 0 ns\n"
                                    "Soquete #2: 32 MB, SIMM, 70 ns\n",
                                    "Soquete #0: 128 MB, DIMM, 60 nsS/N B2\n"
                                    "Soquete #1: 0 MB,  , 0 ns\n"
                                    "Soquete #2: 32 MB, SIMM, 70 ns\n"}));
    EXPECT_EQ(ComposeFor(12, 0).strings[0], "");
    EXPECT_EQ(ComposeFor(12, 2).strings[0], "1");
    // A socket no snapshot holds is taken from the hardware, so it shows the same on both sides.
    nrvtest::AnswerMemorySockets(
        fake_, {{128, 3, 60, "B2"}, {0, 0, 0, ""}, {32, 0, 70, ""}, {16, 4, 50, "N4"}});
    Composed grown = ComposeFor(12, 8);
    EXPECT_EQ(grown.strings[0], "3");
    EXPECT_TRUE(grown.strings[1].ends_with("Soquete #3: 16 MB, SODIMM, 50 nsS/N N4\n"))
        << grown.strings[1];
    EXPECT_TRUE(grown.strings[2].ends_with("Soquete #3: 16 MB, SODIMM, 50 nsS/N N4\n"))
        << grown.strings[2];
    // No socket at all: three empty strings.
    nrvtest::AnswerMemorySockets(fake_, {});
    EXPECT_EQ(ComposeFor(12, 5).strings, (Strings{"", "", ""}));
}

// The insert numbers of a text in the order they stand.
std::vector<int> InsertsOf(const std::string& text) {
    std::vector<int> numbers;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] >= '1' && text[i + 1] <= '9') numbers.push_back(text[i + 1] - '0');
        ++i;
    }
    return numbers;
}

TEST_F(EventStringsTest, TheMessageFileUsesEveryStringOfEachEntryInOrder) {
    nrv::MessageTable table;
    ASSERT_EQ(nrv::ReadMessageTableFile("NrvEvnt.Dll", table), static_cast<DWORD>(ERROR_SUCCESS));
    for (const auto& c : EveryType()) {
        if (c.strings.size() == 1 && c.type == 23)
            continue;  // the slot alone fills the first place
        ASSERT_TRUE(table.texts.count(c.eventId)) << c.what;
        std::vector<int> expected;
        for (std::size_t i = 1; i <= c.strings.size(); ++i) expected.push_back(static_cast<int>(i));
        EXPECT_EQ(InsertsOf(table.texts.at(c.eventId)), expected) << c.what;
    }
    EXPECT_TRUE(table.texts.count(1)) << "the category's text";
}

}  // namespace
