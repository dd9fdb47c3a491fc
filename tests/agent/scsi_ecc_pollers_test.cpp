#include <gtest/gtest.h>

#include <cstring>

#include "agent/alerts/local_alert_mask.h"
#include "agent/config/settings_keys.h"
#include "agent/monitor/hardware_probe.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/user_messages.h"
#include "tests/agent/device_poller_support.h"
#include "tests/agent/failing_allocations.h"
#include "tests/agent/registry_values.h"

namespace {

using nrvtest::ExpectedChannels;
using nrvtest::RaisedAlert;
using nrvtest::ScsiRecord;

class ScsiPollerTest : public ::testing::Test {
protected:
    nrvtest::MonitorWindowSetup w;

    // Controllers with these bus counts, then the end of the walk; no device anywhere.
    void Controllers(std::vector<BYTE> busCounts) {
        w.hw.Answer(0x15, 0x72, {}, kNhciNoSuchItem);
        for (std::size_t c = 0; c < busCounts.size(); ++c)
            w.hw.Answer(0x15, 0x72, {static_cast<BYTE>(c)}, 0, {busCounts[c]});
        w.hw.Answer(0x1E, 0x6F, {}, 0, {0, 0, 0, 0});
        w.hw.Answer(0x1F, 0x00, {}, kNhciNoSuchItem);
    }
    void Device(std::vector<BYTE> address, BYTE status, DWORD letters, DWORD recordResult = 0) {
        w.hw.Answer(0x1E, 0x6F, address, 0, {1, 0, 0, 0});
        w.hw.Answer(0x1F, 0x00, address, recordResult, ScsiRecord(status, letters));
    }
    void ExpectPoll(const std::vector<RaisedAlert>& alerts) {
        w.frame->PollScsiDrives();
        EXPECT_EQ(w.capture.Take(), ExpectedChannels(alerts));
    }
};

TEST_F(ScsiPollerTest, ResetBuildsOneBlockPerControllerWithEveryStateNormal) {
    Controllers({2, 0, 3});
    w.hw.Answer(0x15, 0x72, {3}, 7);  // a failure ends the walk as well
    ASSERT_TRUE(w.frame->ResetScsiTables());
    ASSERT_EQ(w.frame->m_scsiControllerCount, 3);
    for (const ScsiControllerStates* table :
         {w.frame->m_scsiPredictionTable, w.frame->m_scsiStatusTable}) {
        ASSERT_NE(table, nullptr);
        const BYTE expected[] = {2, 0, 3};
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(table[c].busCount, expected[c]);
            for (int i = 0; i < expected[c] * 128; ++i) ASSERT_EQ(table[c].states[i], 2);
        }
    }
    // A second reset rebuilds the tables for what the library reports now.
    Controllers({1});
    ASSERT_TRUE(w.frame->ResetScsiTables());
    EXPECT_EQ(w.frame->m_scsiControllerCount, 1);
    EXPECT_EQ(w.frame->m_scsiStatusTable[0].busCount, 1);

    Controllers({});
    ASSERT_TRUE(w.frame->ResetScsiTables());
    EXPECT_EQ(w.frame->m_scsiControllerCount, 0);
    EXPECT_EQ(w.frame->m_scsiPredictionTable, nullptr);
    ExpectPoll({});
}

TEST_F(ScsiPollerTest, PredictionAndStatusChangesAtOneAddress) {
    Controllers({2, 1});
    ASSERT_TRUE(w.frame->ResetScsiTables());
    // Controller 1, bus 0, target 3, LUN 0, drive D:: extra 1, SNMP value 0x030001ss.
    const std::vector<BYTE> at = {1, 0, 3, 0};
    const DWORD loc = 0x0C000008;
    Device(at, 2, 0x8);
    ExpectPoll({});
    Device(at, 5, 0x8);
    ExpectPoll({{6, 12, loc, 0x03000105, 5, 1}});
    Device(at, 8, 0x8);
    ExpectPoll({{1, 11, loc, loc, 2, 1}, {6, 12, loc, 0x03000108, 8, 1}});
    Device(at, 8, 0x8, 4);  // the record cannot be read: both states stay
    ExpectPoll({});
    Device(at, 8, 0x8);
    ExpectPoll({});
    Device(at, 5, 0x8);  // leaves the prediction at 8
    ExpectPoll({{6, 12, loc, 0x03000105, 5, 1}});
    Device(at, 2, 0x8);
    ExpectPoll({{0, 11, loc, loc, 2, 1}, {6, 12, loc, 0x03000102, 2, 1}});
}

TEST_F(ScsiPollerTest, AddressesLocatorsAndWhatIsNotPolled) {
    Controllers({2, 1});
    ASSERT_TRUE(w.frame->ResetScsiTables());
    // Failing at the first poll, at controller 0, bus 1, target 12, LUN 5, every letter bit:
    // (5 x 8 OR 12) << 26 with bits 0-25, extra 1 x 8 + 0.
    Device({0, 1, 12, 5}, 8, 0xFFFFFFFF);
    Device({0, 0, 15, 7}, 8, 0x4);                           // an earlier address: raised first
    Device({1, 1, 0, 0}, 8, 0x4);                            // controller 1 has one bus
    Device({2, 0, 0, 0}, 8, 0x4);                            // there is no controller 2
    w.hw.Answer(0x1E, 0x6F, {0, 0, 1, 0}, 0, {0, 0, 0, 0});  // no device answers
    w.hw.Answer(0x1F, 0x00, {0, 0, 1, 0}, 0, ScsiRecord(8, 0));
    w.hw.Answer(0x1E, 0x6F, {0, 0, 2, 0}, 3, {1, 0, 0, 0});  // the presence request fails
    w.hw.Answer(0x1F, 0x00, {0, 0, 2, 0}, 0, ScsiRecord(8, 0));
    const DWORD early = ((7u * 8 | 15) << 26) | 0x4;  // target 15 overlaps the LUN bits
    ExpectPoll({{1, 11, early, early, 2, 0},
                {6, 12, early, 0x0F000008, 8, 0},
                {1, 11, 0xB3FFFFFF, 0xB3FFFFFF, 2, 8},
                {6, 12, 0xB3FFFFFF, 0x0C010008, 8, 8}});
}

TEST_F(ScsiPollerTest, TablesThatCannotBeAllocatedEndTheMessageLoop) {
    struct Case {
        const char* what;
        int occurrence;  // of the 896-byte block of controller 1
        std::string text;
        std::string shown;
    } cases[] = {
        {"the prediction table", 1, "std::bad_alloc", "std::bad_alloc"},
        {"the status table, after the prediction table", 2, std::string(256, 'y'),
         std::string(255, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nrv::ClearRecordedNotices();
        Controllers({1, 7});
        nrvtest::FailAllocationOfSize(7 * 128, c.occurrence, c.text);
        EXPECT_FALSE(w.frame->ResetScsiTables());
        nrvtest::CancelAllocationFailure();
        EXPECT_EQ(w.frame->m_scsiControllerCount, 0);
        EXPECT_EQ(w.frame->m_scsiPredictionTable, nullptr);
        EXPECT_EQ(w.frame->m_scsiStatusTable, nullptr);
        const auto notices = nrv::RecordedNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, c.shown);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
        EXPECT_NE(msg.wParam, 0u);
        ExpectPoll({});
    }
}

class EccPollerTest : public ::testing::Test {
protected:
    nrvtest::MonitorWindowSetup w;
    void Item(BYTE item, DWORD result, BYTE status) {
        w.hw.Answer(0x06, 0x04, {item}, result, {status});
    }
    void ExpectPoll(const std::vector<RaisedAlert>& alerts) {
        w.frame->PollEccMemory();
        EXPECT_EQ(w.capture.Take(), ExpectedChannels(alerts));
    }
};

TEST_F(EccPollerTest, ItemsFoundAtResetArePolled) {
    w.hw.Answer(0x06, 0x04, {}, kNhciNoSuchItem);
    Item(0, 0, 2);
    Item(1, 9, 0);  // failed at reset: starts at normal all the same
    Item(2, 0, 1);
    w.frame->ResetEccStates();
    EXPECT_EQ(w.frame->m_eccItemCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.frame->m_eccStates[i], 2);

    Item(1, 0, 2);
    Item(3, 0, 3);  // not found at reset
    ExpectPoll({});
    Item(0, 0, 3);
    Item(1, 0, 4);
    Item(2, 0, 3);
    ExpectPoll({{8, 15, 0, 0, 0, 0}, {8, 15, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0}, {8, 15, 2, 2, 0, 0}});
    Item(0, 0, 1);  // absent: ignored
    Item(1, 5, 2);  // failed
    Item(2, 0, 7);  // stored without an alert
    ExpectPoll({});
    Item(0, 0, 2);
    Item(1, 0, 2);
    Item(2, 0, 2);
    ExpectPoll({{7, 15, 0, 0, 0, 0}, {7, 15, 1, 1, 0, 0}, {7, 15, 2, 2, 0, 0}});
}

TEST_F(EccPollerTest, ItemsBeyondTheTableAreCountedButNeitherResetNorPolled) {
    w.hw.Answer(0x06, 0x04, {}, 0, {2});
    Item(20, 1, 0);
    std::memset(w.frame->m_monitorStates, 0x77, sizeof w.frame->m_monitorStates);
    w.frame->ResetEccStates();
    EXPECT_EQ(w.frame->m_eccItemCount, 20);
    for (WORD s : w.frame->m_eccStates) EXPECT_EQ(s, 2);
    for (const auto& condition : w.frame->m_monitorStates)
        for (BYTE s : condition) ASSERT_EQ(s, 0x77);

    w.hw.Answer(0x06, 0x04, {}, 0, {3});
    auto eccRequests = [&] {
        std::size_t n = 0;
        for (const auto& call : w.hw.Calls())
            n += call.requestClass == 0x06 && call.function == 0x04;
        return n;
    };
    // The local alert mask is stored: building the default would probe the ECC status too.
    nrvtest::WriteMachineDword(kSettingsKeyPath, kLocalAlertMaskValueName, 0x0011);
    const std::size_t before = eccRequests();
    w.frame->PollEccMemory();
    EXPECT_EQ(eccRequests() - before, 16u);  // the event log's module records are asked apart
    std::vector<RaisedAlert> expected;
    for (DWORD i = 0; i < 16; ++i) expected.push_back({8, 15, i, i, 0, 0});
    EXPECT_EQ(w.capture.Take(), ExpectedChannels(expected));
}

TEST_F(EccPollerTest, AWalkThatNeverEndsIsCutOff) {
    w.hw.Answer(0x06, 0x04, {}, 3);
    w.frame->ResetEccStates();
    EXPECT_EQ(w.frame->m_eccItemCount, kMaxEccItems);
}

}  // namespace
