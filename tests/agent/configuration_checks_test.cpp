// The monitor window's one-shot checks across starts of the agent: the memory configuration
// against its snapshot, the cover-removal time against the stored one, seen through the alert
// channels, the event log and the settings they leave.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "agent/app/process_values.h"
#include "agent/config/alert_settings.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/registry.h"
#include "platform/include/user_windows.h"
#include "platform/machine/event_log_store.h"
#include "tests/agent/fake_memory_sockets.h"
#include "tests/agent/monitor_window_fixture.h"
#include "tests/agent/registry_values.h"

namespace {

using nrvtest::ChannelLog;
using nrvtest::ExpectedChannels;
using nrvtest::FakeModule;
using nrvtest::StoredValue;

const std::string kKey = "System\\CurrentControlSet\\Services\\NRVALERT";
const std::string kMemoryKey = kKey + "\\MemoryInfo";
const std::string kPreviousKey = kKey + "\\PreviousMemoryInfo";

// Form factors 3 DIMM, 4 SODIMM; the third socket is empty.
const std::vector<FakeModule> kThreeModules = {
    {32, 3, 60, "AB12"}, {64, 4, 50, "OLD1"}, {0, 0, 0, ""}};

// The images a snapshot subkey should hold for `modules`, socket by socket.
std::vector<std::optional<StoredValue>> Images(const std::vector<FakeModule>& modules) {
    std::vector<std::optional<StoredValue>> images;
    for (std::size_t socket = 0; socket < modules.size(); ++socket)
        images.push_back(StoredValue{
            REG_BINARY, nrvtest::StoredModuleImage(static_cast<BYTE>(socket), modules[socket])});
    return images;
}

// What a snapshot subkey holds for sockets 0..count-1.
std::vector<std::optional<StoredValue>> Stored(const std::string& key, std::size_t count) {
    std::vector<std::optional<StoredValue>> values;
    for (std::size_t socket = 0; socket < count; ++socket)
        values.push_back(nrvtest::ReadMachineValue(key, "MemorySocket" + std::to_string(socket)));
    return values;
}

// The library's 7-byte cover-removal record: year (16 bits), month, day, hour, minute, second.
std::vector<BYTE> CoverRecord(WORD year, BYTE month, BYTE day, BYTE hour, BYTE minute,
                              BYTE second) {
    return {
        static_cast<BYTE>(year), static_cast<BYTE>(year >> 8), month, day, hour, minute, second};
}

StoredValue Stamp(DWORD time) {
    return {REG_BINARY,
            {static_cast<BYTE>(time), static_cast<BYTE>(time >> 8), static_cast<BYTE>(time >> 16),
             static_cast<BYTE>(time >> 24)}};
}

// The agent's entries in the System log after record `after`.
std::vector<nrv::EventLogEntry> AgentEntries(std::int64_t after = 0) {
    std::vector<nrv::EventLogEntry> entries;
    for (auto& entry : nrv::ReadEventLogEntries("System", after, 1000))
        if (entry.source == "NRVALERT") entries.push_back(std::move(entry));
    return entries;
}

class ConfigurationChecksTest : public ::testing::Test {
protected:
    // `initArgs` make the machine ({"--no-admin"}).
    explicit ConfigurationChecksTest(const std::vector<std::string>& initArgs = {}) : w(initArgs) {
        ForgetProcess();
    }
    ~ConfigurationChecksTest() override { ForgetProcess(); }

    static void ForgetProcess() {
        CAlertSettings::ForgetProcessInitialisation();
        CHardwareProbe::ResetCache();
    }

    // The agent starting again on the same machine: a new process to the settings and the
    // probes, and a new monitor window.
    void StartAgain() {
        ForgetProcess();
        DestroyWindow(w.frame->m_hWnd);  // the frame deletes itself
        w.frame = new CMainFrame;
        g_monitorWindow = w.frame;
    }

    DWORD HardwareCoverTime() {
        DWORD time = 0;
        EXPECT_EQ(CHardwareProbe().GetHoodRemovedTime(&time), 0u);
        return time;
    }

    nrvtest::MonitorWindowSetup w;
};

TEST_F(ConfigurationChecksTest, AnExchangedModuleIsRaisedOnceAndConfirmedForTheNextStart) {
    nrvtest::AnswerMemorySockets(w.hw, kThreeModules);
    w.frame->CheckMemoryConfiguration();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
    EXPECT_EQ(Stored(kMemoryKey, 3), Images(kThreeModules));
    EXPECT_EQ(Stored(kPreviousKey, 3), Images(kThreeModules));
    EXPECT_TRUE(AgentEntries().empty());

    StartAgain();
    std::vector<FakeModule> exchanged = kThreeModules;
    exchanged[1].serial = "NEW2";
    nrvtest::AnswerMemorySockets(w.hw, exchanged);
    std::vector<DWORD_PTR> values;
    std::vector<std::string> summaries;
    w.capture.InspectSnmpNotices([&](DWORD type, DWORD_PTR value) {
        values.push_back(value);
        if (type == 12) summaries.emplace_back(reinterpret_cast<const char*>(value));
    });
    w.frame->CheckMemoryConfiguration();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(summaries,
              std::vector<std::string>{"Memory configuration change.  The following have changed:\n"
                                       "Prev:\n"
                                       "1: 32 MB, 60 ns, AB12\n"
                                       "2: 64 MB, 50 ns, OLD1\n"
                                       "3: Empty\n"
                                       "\n"
                                       "Curr:\n"
                                       "1: 32 MB, 60 ns, AB12\n"
                                       "2: 64 MB, 50 ns, NEW2\n"
                                       "3: Empty\n"});
    // Socket 1 is bit 1 of the locator; the DMI event names socket 2, counted from 1.
    EXPECT_EQ(w.capture.Take(), ExpectedChannels({{12, 15, 0x2, values[0], 0, 0}}));
    // The entry is composed while the snapshot still holds the configuration before.
    const auto entries = AgentEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].eventId, 0x800203F1u);
    EXPECT_EQ(entries[0].strings,
              (std::vector<std::string>{"1",
                                        "Soquete #0: 32 MB, DIMM, 60 nsS/N AB12\n"
                                        "Soquete #1: 64 MB, SODIMM, 50 nsS/N OLD1\n"
                                        "Soquete #2: 0 MB,  , 0 ns\n",
                                        "Soquete #0: 32 MB, DIMM, 60 nsS/N AB12\n"
                                        "Soquete #1: 64 MB, SODIMM, 50 nsS/N NEW2\n"
                                        "Soquete #2: 0 MB,  , 0 ns\n"}));
    EXPECT_EQ(Stored(kPreviousKey, 3), Images(kThreeModules));
    EXPECT_EQ(Stored(kMemoryKey, 3), Images(exchanged));

    StartAgain();
    w.frame->CheckMemoryConfiguration();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
    EXPECT_EQ(AgentEntries(entries.back().record).size(), 0u);
    EXPECT_EQ(Stored(kPreviousKey, 3), Images(exchanged));
    EXPECT_EQ(Stored(kMemoryKey, 3), Images(exchanged));
}

TEST_F(ConfigurationChecksTest, SocketsTheHardwareNoLongerReportsAreNeitherComparedNorRewritten) {
    nrvtest::AnswerMemorySockets(w.hw, kThreeModules);
    w.frame->CheckMemoryConfiguration();
    ASSERT_EQ(Stored(kMemoryKey, 3), Images(kThreeModules));

    // The third socket gone, the other two as they were: nothing changed.
    StartAgain();
    const std::vector<FakeModule> twoSockets(kThreeModules.begin(), kThreeModules.begin() + 2);
    nrvtest::AnswerMemorySockets(w.hw, twoSockets);
    w.frame->CheckMemoryConfiguration();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});

    // Then socket 0 exchanged: only the two reported sockets are named and confirmed.
    StartAgain();
    std::vector<FakeModule> exchanged = twoSockets;
    exchanged[0] = {128, 3, 10, "BIG0"};
    nrvtest::AnswerMemorySockets(w.hw, exchanged);
    std::vector<std::string> summaries;
    std::vector<DWORD_PTR> values;
    w.capture.InspectSnmpNotices([&](DWORD, DWORD_PTR value) {
        values.push_back(value);
        summaries.emplace_back(reinterpret_cast<const char*>(value));
    });
    w.frame->CheckMemoryConfiguration();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(summaries,
              std::vector<std::string>{"Memory configuration change.  The following have changed:\n"
                                       "Prev:\n"
                                       "1: 32 MB, 60 ns, AB12\n"
                                       "2: 64 MB, 50 ns, OLD1\n"
                                       "\n"
                                       "Curr:\n"
                                       "1: 128 MB, 10 ns, BIG0\n"
                                       "2: 64 MB, 50 ns, OLD1\n"});
    EXPECT_EQ(w.capture.Take(), ExpectedChannels({{12, 15, 0x1, values[0], 0, 0}}));
    EXPECT_EQ(Stored(kMemoryKey, 3),
              (std::vector<std::optional<StoredValue>>{Images(exchanged)[0], Images(exchanged)[1],
                                                       Images(kThreeModules)[2]}));
    EXPECT_EQ(Stored(kPreviousKey, 3), Images(kThreeModules));
}

TEST_F(ConfigurationChecksTest, AModuleTheHardwareFailsToDescribeIsComparedWithNothing) {
    // At the first start socket 1 answers an error: it gets no image.
    nrvtest::AnswerMemorySockets(w.hw, kThreeModules);
    w.hw.Answer(0x06, 0x00, {1}, 5);
    w.frame->CheckMemoryConfiguration();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
    EXPECT_EQ(Stored(kMemoryKey, 3),
              (std::vector<std::optional<StoredValue>>{Images(kThreeModules)[0], std::nullopt,
                                                       Images(kThreeModules)[2]}));

    // Described again, it takes its image when first read and compares equal.
    StartAgain();
    nrvtest::AnswerMemorySockets(w.hw, kThreeModules);
    w.frame->CheckMemoryConfiguration();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
    ASSERT_EQ(Stored(kMemoryKey, 3), Images(kThreeModules));

    // Failing again while socket 0 is exchanged: only socket 0 is named and confirmed; socket 1
    // keeps both its images.
    StartAgain();
    std::vector<FakeModule> exchanged = kThreeModules;
    exchanged[0] = {128, 3, 10, "BIG0"};
    nrvtest::AnswerMemorySockets(w.hw, exchanged);
    w.hw.Answer(0x06, 0x00, {1}, 5);
    std::vector<DWORD_PTR> values;
    w.capture.InspectSnmpNotices([&](DWORD, DWORD_PTR value) { values.push_back(value); });
    w.frame->CheckMemoryConfiguration();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(w.capture.Take(), ExpectedChannels({{12, 15, 0x1, values[0], 0, 0}}));
    EXPECT_EQ(Stored(kMemoryKey, 3),
              (std::vector<std::optional<StoredValue>>{
                  Images(exchanged)[0], Images(kThreeModules)[1], Images(kThreeModules)[2]}));
    EXPECT_EQ(Stored(kPreviousKey, 3), Images(kThreeModules));

    // And the start after, with every socket described, finds nothing new.
    StartAgain();
    nrvtest::AnswerMemorySockets(w.hw, exchanged);
    w.frame->CheckMemoryConfiguration();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
}

TEST_F(ConfigurationChecksTest, AChangeInSocketsTheMaskCannotNameIsRaisedAndConfirmed) {
    std::vector<FakeModule> modules(34, FakeModule{64, 3, 10, "SAME"});
    nrvtest::AnswerMemorySockets(w.hw, modules);
    w.frame->CheckMemoryConfiguration();
    ASSERT_EQ(w.capture.Take(), ChannelLog{});

    StartAgain();
    modules[33].serial = "NEW33";
    nrvtest::AnswerMemorySockets(w.hw, modules);
    std::vector<DWORD_PTR> values;
    w.capture.InspectSnmpNotices([&](DWORD, DWORD_PTR value) { values.push_back(value); });
    w.frame->CheckMemoryConfiguration();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(w.capture.Take(), ExpectedChannels({{12, 15, 0, values[0], 0, 0}}));
    EXPECT_EQ(nrvtest::ReadMachineValue(kMemoryKey, "MemorySocket33"),
              (StoredValue{REG_BINARY, nrvtest::StoredModuleImage(33, modules[33])}));

    StartAgain();
    w.frame->CheckMemoryConfiguration();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
}

// An ordinary user may not write the settings key, so no configuration is ever stored.
class ConfigurationChecksAsUser : public ConfigurationChecksTest {
protected:
    ConfigurationChecksAsUser() : ConfigurationChecksTest({"--no-admin"}) {}
};

TEST_F(ConfigurationChecksAsUser, WithoutAStoredConfigurationNothingIsRaisedAndTheCheckSaysWhy) {
    nrvtest::AnswerMemorySockets(w.hw, kThreeModules);
    for (int start = 0; start < 2; ++start) {
        if (start > 0) StartAgain();
        ::testing::internal::CaptureStderr();
        w.frame->CheckMemoryConfiguration();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(w.capture.Take(), ChannelLog{});
        EXPECT_TRUE(AgentEntries().empty());
        EXPECT_EQ(said,
                  "NRVALERT: memory configuration not compared: its stored copy under "
                  "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\NRVALERT can be "
                  "neither read nor made (an ordinary user may not write there)\n");
    }
    EXPECT_EQ(Stored(kMemoryKey, 3), (std::vector<std::optional<StoredValue>>(3)));
}

TEST_F(ConfigurationChecksTest, ACoverTimeOtherThanTheStoredOneIsPostedAndRaisedOnce) {
    w.hw.Answer(0x1B, 0x00, {}, 0, CoverRecord(1999, 6, 15, 10, 30, 0));
    const DWORD first = HardwareCoverTime();
    w.frame->CheckCoverRemoval();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
    EXPECT_EQ(nrvtest::ReadMachineValue(kKey, kHoodTimeStampValue), Stamp(first));

    StartAgain();
    w.hw.Answer(0x1B, 0x00, {}, 0, CoverRecord(2000, 1, 20, 14, 5, 9));
    const DWORD removed = HardwareCoverTime();
    w.frame->CheckCoverRemoval();
    // SNMP and event log only; the post of its own carries no locator.
    ChannelLog expected = ExpectedChannels({{5, 12, 0, 0, 0, 0}});
    expected.posted = {"broadcast type=5 locator=0x0"};
    EXPECT_EQ(w.capture.Take(), expected);
    // The locator pointed at the new time while the entry was written.
    const auto entries = AgentEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].eventId, 0x800203F2u);
    EXPECT_EQ(entries[0].strings, (std::vector<std::string>{"01/20/00", "14:05:09"}));
    EXPECT_EQ(nrvtest::ReadMachineValue(kKey, kHoodTimeStampValue), Stamp(removed));

    StartAgain();
    w.frame->CheckCoverRemoval();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
    EXPECT_EQ(AgentEntries().size(), 1u);

    // Only an equal time is no removal: an older one (a reset clock) is reported as well.
    StartAgain();
    w.hw.Answer(0x1B, 0x00, {}, 0, CoverRecord(1999, 6, 15, 10, 30, 0));
    w.frame->CheckCoverRemoval();
    EXPECT_EQ(w.capture.Take(), expected);
    EXPECT_EQ(AgentEntries(entries.back().record).at(0).strings,
              (std::vector<std::string>{"06/15/99", "10:30:00"}));
    EXPECT_EQ(nrvtest::ReadMachineValue(kKey, kHoodTimeStampValue), Stamp(first));
}

TEST_F(ConfigurationChecksTest, ATimeTheCalendarCannotHoldIsPostedWithEveryBitSet) {
    w.hw.Answer(0x1B, 0x00, {}, 0, CoverRecord(1999, 6, 15, 10, 30, 0));
    w.frame->CheckCoverRemoval();
    ASSERT_EQ(w.capture.Take(), ChannelLog{});

    // 2040 is past the calendar's end: the library's date converts to -1.
    StartAgain();
    w.hw.Answer(0x1B, 0x00, {}, 0, CoverRecord(2040, 1, 1, 0, 0, 0));
    w.frame->CheckCoverRemoval();
    ChannelLog expected = ExpectedChannels({{5, 12, 0, 0, 0, 0}});
    expected.posted = {"broadcast type=5 locator=0xFFFFFFFF"};
    EXPECT_EQ(w.capture.Take(), expected);
    const auto entries = AgentEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].strings, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(nrvtest::ReadMachineValue(kKey, kHoodTimeStampValue), Stamp(0xFFFFFFFF));
}

TEST_F(ConfigurationChecksTest, AnInvalidCoverDateSkipsTheCheckAndStoresNothing) {
    const std::vector<BYTE> monthZero = CoverRecord(2000, 0, 20, 14, 5, 9);
    w.hw.Answer(0x1B, 0x00, {}, 0, monthZero);
    w.frame->CheckCoverRemoval();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
    EXPECT_EQ(nrvtest::ReadMachineValue(kKey, kHoodTimeStampValue), std::nullopt);

    // A stored time stays as it is.
    StartAgain();
    nrvtest::WriteMachineValue(kKey, kHoodTimeStampValue, REG_BINARY, Stamp(0x12345678).data);
    w.frame->CheckCoverRemoval();
    EXPECT_EQ(w.capture.Take(), ChannelLog{});
    EXPECT_EQ(nrvtest::ReadMachineValue(kKey, kHoodTimeStampValue), Stamp(0x12345678));
    EXPECT_TRUE(AgentEntries().empty());
}

}  // namespace
