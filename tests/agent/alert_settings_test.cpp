// The agent settings: interval ranges with write-back, the first Open of a process, the derived
// local alert mask, the cover stamp, the memory snapshots, texts and the Parameters switches.
#include "agent/config/alert_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "agent/config/agent_parameters.h"
#include "agent/config/reg_key32.h"
#include "agent/monitor/hardware_probe.h"
#include "platform/machine/machine.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/agent/fake_memory_sockets.h"
#include "tests/agent/registry_values.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::DwordValue;
using nrvtest::FakeHardwareInterface;
using nrvtest::FakeModule;
using nrvtest::ReadMachineValue;
using nrvtest::StoredModuleImage;
using nrvtest::StoredValue;

const std::string kKey = "System\\CurrentControlSet\\Services\\NRVALERT";
const std::string kMemoryKey = kKey + "\\MemoryInfo";
const std::string kPreviousKey = kKey + "\\PreviousMemoryInfo";
const std::vector<std::string> kThreeSocketValues = {"MemorySocket0", "MemorySocket1",
                                                     "MemorySocket2"};

const std::vector<FakeModule> kThreeModules = {
    {32, 3, 60, "AB12"}, {0, 0, 0, ""}, {64, 4, 50, "CD34"}};

// 15 June 1999 10:30:00 as the library reports it.
const std::vector<BYTE> kCoverTime = {0xCF, 0x07, 6, 15, 10, 30, 0};

DWORD HardwareCoverTime() {
    DWORD time = 0;
    EXPECT_EQ(CHardwareProbe().GetHoodRemovedTime(&time), 0u);
    return time;
}

StoredValue LittleEndianStamp(DWORD time) {
    return {REG_BINARY,
            {static_cast<BYTE>(time), static_cast<BYTE>(time >> 8), static_cast<BYTE>(time >> 16),
             static_cast<BYTE>(time >> 24)}};
}

// Each test is a fresh process to the settings and the probes.
class AlertSettingsTest : public ::testing::Test {
protected:
    AlertSettingsTest() { ForgetProcessState(); }
    ~AlertSettingsTest() override { ForgetProcessState(); }
    static void ForgetProcessState() {
        CAlertSettings::ForgetProcessInitialisation();
        CHardwareProbe::ResetCache();
    }

    nrvtest::TestMachine machine_;
};

TEST_F(AlertSettingsTest, PollIntervalsAreKeptBetweenOneAnd800AndCorrectedInPlace) {
    CAlertSettings settings;
    settings.Open();  // no hardware library: only the key, no defaults stored
    struct Case {
        const char* what;
        std::optional<StoredValue> stored;
        DWORD minutes;
        DWORD result;
        std::optional<StoredValue> after;
    };
    const Case cases[] = {
        {"in range", DwordValue(45), 45, 0, DwordValue(45)},
        {"lowest", DwordValue(1), 1, 0, DwordValue(1)},
        {"highest", DwordValue(800), 800, 0, DwordValue(800)},
        {"zero", DwordValue(0), 1, 0, DwordValue(1)},
        {"801", DwordValue(801), 800, 0, DwordValue(800)},
        {"5000", DwordValue(5000), 800, 0, DwordValue(800)},
        {"-1 as unsigned", DwordValue(0xFFFFFFFF), 800, 0, DwordValue(800)},
        {"-5 as unsigned", DwordValue(0xFFFFFFFB), 800, 0, DwordValue(800)},
        {"zero stored as binary", StoredValue{REG_BINARY, {0, 0, 0, 0}}, 1, 0, DwordValue(1)},
        {"missing", std::nullopt, 120, 7, std::nullopt},
        {"too long to read", StoredValue{REG_BINARY, {5, 0, 0, 0, 0}}, 120, 7,
         StoredValue{REG_BINARY, {5, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored)
            nrvtest::WriteMachineValue(kKey, "DrivePollFreq", c.stored->type, c.stored->data);
        DWORD minutes = 12345;
        EXPECT_EQ(settings.ReadPollFreq("DrivePollFreq", 120, &minutes), c.result);
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_EQ(ReadMachineValue(kKey, "DrivePollFreq"), c.after);
        if (c.stored) nrvtest::DeleteMachineValue(kKey, "DrivePollFreq");
    }
    EXPECT_EQ(settings.ReadPollFreq("DrivePollFreq", 120, nullptr), 1u);
}

TEST_F(AlertSettingsTest, FirstOpenStoresFourIntervalDefaultsAndLeavesBatteryAndPcCardAbsent) {
    FakeHardwareInterface fake;
    nrvtest::AnswerMemorySockets(fake, {});
    nrvtest::WriteMachineDword(kKey, "DrivePollFreq", 45);  // set before: kept
    CAlertSettings settings;
    ASSERT_TRUE(settings.Open());
    EXPECT_EQ(ReadMachineValue(kKey, "CPUThermalPollFreq"), DwordValue(1));
    EXPECT_EQ(ReadMachineValue(kKey, "DrivePollFreq"), DwordValue(45));
    EXPECT_EQ(ReadMachineValue(kKey, "MonitorPollFreq"), DwordValue(30));
    EXPECT_EQ(ReadMachineValue(kKey, "CPUCRCPollFreq"), DwordValue(30));

    const struct {
        PollFrequency which;
        DWORD minutes;
    } absent[] = {{kBatteryPollFreq, 10}, {kPcCardPollFreq, 1}};
    for (const auto& a : absent) {
        SCOPED_TRACE(a.which.name);
        DWORD minutes = 0;
        EXPECT_EQ(settings.ReadPollFreq(a.which, &minutes), 7u);
        EXPECT_EQ(minutes, a.minutes);
        EXPECT_EQ(ReadMachineValue(kKey, a.which.name), std::nullopt);
    }
    DWORD minutes = 0;
    EXPECT_EQ(settings.ReadPollFreq(kMonitorPollFreq, &minutes), 0u);
    EXPECT_EQ(minutes, 30u);
}

TEST_F(AlertSettingsTest, FirstOpenWithThreeSocketsStoresTheirImagesInBothSubkeys) {
    FakeHardwareInterface fake;
    nrvtest::AnswerMemorySockets(fake, kThreeModules);
    CAlertSettings settings;
    ASSERT_TRUE(settings.Open());
    for (const std::string& key : {kMemoryKey, kPreviousKey}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(nrvtest::MachineValueNames(key), kThreeSocketValues);
        for (BYTE socket = 0; socket < 3; ++socket) {
            EXPECT_EQ(ReadMachineValue(key, kThreeSocketValues[socket]),
                      (StoredValue{REG_BINARY, StoredModuleImage(socket, kThreeModules[socket])}))
                << int(socket);
        }
    }
    CMemoryModuleInfo stored;
    EXPECT_EQ(settings.ReadMemorySocket(2, stored), 0u);
    EXPECT_EQ(stored.GetSocket(), 2);
    EXPECT_EQ(stored.GetSerialNumber(), "CD34");
    EXPECT_EQ(stored.GetSizeMB(), 64);
}

TEST_F(AlertSettingsTest, OnlyTheFirstOpenOfAProcessDoesTheOneTimeWork) {
    FakeHardwareInterface fake;
    nrvtest::AnswerMemorySockets(fake, kThreeModules);
    fake.Answer(0x1B, 0x00, {}, 0, kCoverTime);
    {
        CAlertSettings first;
        ASSERT_TRUE(first.Open());
    }
    ASSERT_TRUE(ReadMachineValue(kKey, "HoodRemovedTimeStamp").has_value());
    nrvtest::DeleteMachineValue(kKey, "DrivePollFreq");
    nrvtest::DeleteMachineValue(kKey, "HoodRemovedTimeStamp");
    ASSERT_EQ(CRegKey32::DeleteKeyTree(HKEY_LOCAL_MACHINE, kMemoryKey.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(CRegKey32::DeleteKeyTree(HKEY_LOCAL_MACHINE, kPreviousKey.c_str()), ERROR_SUCCESS);
    const std::size_t requests = fake.Calls().size();

    CAlertSettings second;
    EXPECT_TRUE(second.Open());
    EXPECT_EQ(fake.Calls().size(), requests);
    EXPECT_EQ(ReadMachineValue(kKey, "DrivePollFreq"), std::nullopt);
    EXPECT_EQ(ReadMachineValue(kKey, "HoodRemovedTimeStamp"), std::nullopt);
    EXPECT_FALSE(nrvtest::MachineKeyExists(kMemoryKey));
    EXPECT_FALSE(nrvtest::MachineKeyExists(kPreviousKey));

    // A new process does it again.
    CAlertSettings::ForgetProcessInitialisation();
    CAlertSettings third;
    EXPECT_TRUE(third.Open());
    EXPECT_EQ(ReadMachineValue(kKey, "DrivePollFreq"), DwordValue(120));
    EXPECT_EQ(ReadMachineValue(kKey, "HoodRemovedTimeStamp"),
              LittleEndianStamp(HardwareCoverTime()));
    EXPECT_EQ(nrvtest::MachineValueNames(kPreviousKey), kThreeSocketValues);
}

TEST_F(AlertSettingsTest, OpenWithoutTheHardwareLibraryCreatesOnlyTheKey) {
    {
        CAlertSettings settings;
        EXPECT_FALSE(settings.Open());
        EXPECT_TRUE(nrvtest::MachineKeyExists(kKey));
        EXPECT_TRUE(nrvtest::MachineValueNames(kKey).empty());
        EXPECT_TRUE(nrvtest::MachineSubkeyNames(kKey).empty());
        // The key stays open for what the caller reads and writes.
        EXPECT_EQ(settings.WriteText("AlertTitle", "t"), 0u);
        std::string text;
        EXPECT_EQ(settings.ReadText("AlertTitle", text), 0u);
        EXPECT_EQ(text, "t");
    }
    // The one-time work was not counted as done: with the library it happens.
    FakeHardwareInterface fake;
    nrvtest::AnswerMemorySockets(fake, kThreeModules);
    CAlertSettings settings;
    EXPECT_TRUE(settings.Open());
    EXPECT_EQ(nrvtest::MachineValueNames(kMemoryKey), kThreeSocketValues);
    EXPECT_EQ(ReadMachineValue(kKey, "CPUThermalPollFreq"), DwordValue(1));
}

TEST_F(AlertSettingsTest, AMissingLocalAlertMaskIsRebuiltFromTheHardwareAndStored) {
    FakeHardwareInterface fake;
    nrvtest::AnswerMemorySockets(fake, {});
    fake.Answer(0x13, 0x00, {}, 0, {0, 0, 0, 0});   // a temperature sensor
    fake.Answer(0x23, 0x8F, {1, 0, 0, 0}, 0, {2});  // battery 1
    CAlertSettings settings;
    ASSERT_TRUE(settings.Open());
    EXPECT_EQ(ReadMachineValue(kKey, "EnableLocalAlertMsgFlag"), std::nullopt);

    LocalAlertMask mask = 0;
    EXPECT_EQ(settings.ReadLocalAlertMask(mask), 0u);
    // Master, temperature, memory configuration, battery charge and battery failed.
    EXPECT_EQ(mask, 0x1883u);
    EXPECT_EQ(ReadMachineValue(kKey, "EnableLocalAlertMsgFlag"), DwordValue(0x1883));

    EXPECT_EQ(settings.WriteLocalAlertMask(0x0005), 0u);
    EXPECT_EQ(settings.ReadLocalAlertMask(mask), 0u);
    EXPECT_EQ(mask, 0x0005u);

    nrvtest::DeleteMachineValue(kKey, "EnableLocalAlertMsgFlag");
    EXPECT_EQ(settings.ReadLocalAlertMask(mask), 0u);
    EXPECT_EQ(mask, 0x1883u);
    EXPECT_EQ(ReadMachineValue(kKey, "EnableLocalAlertMsgFlag"), DwordValue(0x1883));
}

TEST_F(AlertSettingsTest, CoverStampIsStoredOnceFromTheHardwareAndReadBack) {
    FakeHardwareInterface fake;
    nrvtest::AnswerMemorySockets(fake, {});
    fake.Answer(0x1B, 0x00, {}, 0, kCoverTime);
    const DWORD hardwareTime = HardwareCoverTime();
    nrvtest::WriteMachineValue(kKey, "HoodRemovedTimeStamp", REG_BINARY, {});  // empty: absent
    CAlertSettings settings;
    ASSERT_TRUE(settings.Open());
    EXPECT_EQ(ReadMachineValue(kKey, "HoodRemovedTimeStamp"), LittleEndianStamp(hardwareTime));

    EXPECT_EQ(settings.WriteHoodTimeStamp(0x5A0B0C0D), 0u);
    EXPECT_EQ(ReadMachineValue(kKey, "HoodRemovedTimeStamp"),
              (StoredValue{REG_BINARY, {0x0D, 0x0C, 0x0B, 0x5A}}));
    DWORD stamp = 0;
    EXPECT_EQ(settings.ReadHoodTimeStamp(stamp), 0u);
    EXPECT_EQ(stamp, 0x5A0B0C0Du);

    nrvtest::DeleteMachineValue(kKey, "HoodRemovedTimeStamp");
    EXPECT_EQ(settings.ReadHoodTimeStamp(stamp), 0u);
    EXPECT_EQ(stamp, hardwareTime);
    EXPECT_EQ(ReadMachineValue(kKey, "HoodRemovedTimeStamp"), LittleEndianStamp(hardwareTime));

    // Without a hardware time nothing is stored.
    nrvtest::DeleteMachineValue(kKey, "HoodRemovedTimeStamp");
    fake.Answer(0x1B, 0x00, {}, 2);
    stamp = 77;
    EXPECT_EQ(settings.ReadHoodTimeStamp(stamp), 7u);
    EXPECT_EQ(stamp, 77u);
    EXPECT_EQ(ReadMachineValue(kKey, "HoodRemovedTimeStamp"), std::nullopt);
}

TEST_F(AlertSettingsTest, ASnapshotCutShortLeavesTheStoredImagesAndFillsTheRestFromTheHardware) {
    // What an agent killed after writing the first socket's image leaves behind.
    const FakeModule older{16, 0, 70, "OLD"};
    nrvtest::WriteMachineValue(kMemoryKey, "MemorySocket0", REG_BINARY,
                               StoredModuleImage(0, older, 0xEE));
    FakeHardwareInterface fake;
    nrvtest::AnswerMemorySockets(fake, kThreeModules);
    CAlertSettings settings;
    ASSERT_TRUE(settings.Open());
    EXPECT_EQ(nrvtest::MachineValueNames(kMemoryKey), std::vector<std::string>{"MemorySocket0"});
    EXPECT_FALSE(nrvtest::MachineKeyExists(kPreviousKey));

    CMemoryModuleInfo stored;
    EXPECT_EQ(settings.ReadMemorySocket(0, stored), 0u);
    EXPECT_EQ(stored.GetSerialNumber(), "OLD");
    EXPECT_EQ(stored.GetSizeMB(), 16);
    EXPECT_EQ(stored.GetSpeedNs(), 70);

    EXPECT_EQ(settings.ReadMemorySocket(2, stored), 0u);
    EXPECT_EQ(stored.GetSerialNumber(), "CD34");
    EXPECT_EQ(ReadMachineValue(kMemoryKey, "MemorySocket2"),
              (StoredValue{REG_BINARY, StoredModuleImage(2, kThreeModules[2])}));

    CMemoryModuleInfo previous;
    previous.Query(1);
    EXPECT_EQ(settings.WritePreviousMemorySocket(1, previous), 0u);
    EXPECT_EQ(ReadMachineValue(kPreviousKey, "MemorySocket1"),
              (StoredValue{REG_BINARY, StoredModuleImage(1, kThreeModules[1])}));
}

TEST_F(AlertSettingsTest, TextsAreWrittenAsStringsAndReadWhateverTheirType) {
    CAlertSettings settings;
    settings.Open();
    EXPECT_EQ(settings.WriteText("AlertMsg", "Aten\xE7\xE3o\nlinha"), 0u);
    EXPECT_EQ(
        ReadMachineValue(kKey, "AlertMsg"),
        (StoredValue{REG_SZ,
                     {'A', 't', 'e', 'n', 0xE7, 0xE3, 'o', '\n', 'l', 'i', 'n', 'h', 'a', 0}}));
    nrvtest::WriteMachineValue(kKey, "raw", REG_BINARY, {'a', 'b', 'c'});
    nrvtest::WriteMachineValue(kKey, "number", REG_DWORD, {'A', 'B', 'C', 0});
    nrvtest::WriteMachineValue(kKey, "empty", REG_SZ, {});
    const struct {
        const char* name;
        DWORD result;
        std::string text;
    } cases[] = {
        {"AlertMsg", 0, "Aten\xE7\xE3o\nlinha"},
        {"raw", 0, "abc"},
        {"number", 0, "ABC"},
        {"empty", 0, ""},
        {"missing", 7, "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "default";
        EXPECT_EQ(settings.ReadText(c.name, text), c.result);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(AlertSettingsTest, DeleteSettingsRemovesTheWholeKey) {
    FakeHardwareInterface fake;
    nrvtest::AnswerMemorySockets(fake, kThreeModules);
    {
        CAlertSettings settings;
        ASSERT_TRUE(settings.Open());
    }
    nrvtest::WriteMachineDword(kKey + "\\Parameters", "HideTaskbarIcon", 1);
    EXPECT_TRUE(CAlertSettings::DeleteSettings());
    EXPECT_FALSE(nrvtest::MachineKeyExists(kKey));
    EXPECT_TRUE(nrvtest::MachineKeyExists("System\\CurrentControlSet\\Services"));
    EXPECT_FALSE(CAlertSettings::DeleteSettings());
}

TEST(AlertSettingsUser, AnOrdinaryUserReadsTheParametersButCannotOpenTheSettings) {
    nrvtest::TestMachine m({"--no-admin"});
    CAlertSettings::ForgetProcessInitialisation();
    setenv(nrv::kIdentityEnv, "LocalSystem", 1);
    nrvtest::WriteMachineDword(kKey + "\\Parameters", "HideTaskbarIcon", 1);
    nrvtest::WriteMachineDword(kKey + "\\Parameters", "DisableAlertEdit", 0);
    nrvtest::WriteMachineDword(kKey, "DrivePollFreq", 45);
    unsetenv(nrv::kIdentityEnv);

    EXPECT_EQ(ReadParametersDword(kHideTaskbarIconValue), 1u);
    EXPECT_EQ(ReadParametersDword(kDisableAlertEditValue), 0u);
    EXPECT_EQ(ReadParametersDword(kDisableSnmpEditValue), 0u);  // absent

    FakeHardwareInterface fake;
    CAlertSettings settings;
    EXPECT_FALSE(settings.Open());
    DWORD minutes = 0;
    EXPECT_EQ(settings.ReadPollFreq(kDrivePollFreq, &minutes), 7u);
    EXPECT_EQ(minutes, 120u);
    EXPECT_FALSE(CAlertSettings::DeleteSettings());
    EXPECT_TRUE(nrvtest::MachineKeyExists(kKey));
}

// Windows 95 and 98 have no registry security: the ordinary user keeps the settings and the
// uninstall switch removes them.
TEST(AlertSettingsUser, OnWindows98AnOrdinaryUserKeepsAndDeletesTheSettings) {
    nrvtest::TestMachine m({"--platform", "win98", "--no-admin"});
    CAlertSettings::ForgetProcessInitialisation();
    FakeHardwareInterface fake;
    {
        CAlertSettings settings;
        ASSERT_TRUE(settings.Open());
        DWORD minutes = 0;
        EXPECT_EQ(settings.ReadPollFreq(kDrivePollFreq, &minutes), 0u);
        EXPECT_EQ(minutes, 120u);
    }
    EXPECT_TRUE(nrvtest::MachineKeyExists(kKey));
    EXPECT_TRUE(CAlertSettings::DeleteSettings());
    EXPECT_FALSE(nrvtest::MachineKeyExists(kKey));
}

TEST(AgentParameters, MissingKeyOrOddValuesReadAsZero) {
    nrvtest::TestMachine m;
    EXPECT_EQ(ReadParametersDword(kHideTaskbarIconValue), 0u);
    nrvtest::WriteMachineValue(kKey + "\\Parameters", "DisableSnmpEdit", REG_BINARY,
                               {1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ReadParametersDword(kDisableSnmpEditValue), 0u);
    nrvtest::WriteMachineDword(kKey + "\\Parameters", "DisableSnmpEdit", 2);
    EXPECT_EQ(ReadParametersDword(kDisableSnmpEditValue), 2u);
}

}  // namespace
