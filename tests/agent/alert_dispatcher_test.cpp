#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agent/alerts/alert_detail.h"
#include "agent/alerts/snmp_extension_library.h"
#include "agent/app/process_values.h"
#include "platform/include/message_box.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/nrv/in_process_modules.h"
#include "tests/agent/failing_allocations.h"
#include "tests/agent/monitor_window_fixture.h"

namespace {

using nrvtest::ExpectedChannels;
using nrvtest::RaisedAlert;

class DispatcherTest : public ::testing::Test {
protected:
    nrvtest::MonitorWindowSetup w;
    void Raise(const RaisedAlert& a) {
        w.frame->RaiseAlert(a.type, a.channels, a.locator, a.snmpValue, a.subKind, a.extra);
    }
};

TEST_F(DispatcherTest, ChannelsAreServedInOrderByTheLowByte) {
    w.capture.WatchEventLog();
    struct Case {
        const char* what;
        RaisedAlert alert;
    } cases[] = {
        {"IDE failure predicted, every channel", {1, 15, 0x4000004, 0x4000004, 1, 0}},
        {"SCSI failure predicted (11): no SNMP", {1, 11, 0x8000010, 0x8000010, 2, 0x11}},
        {"SCSI status change (12): SNMP and the event log",
         {6, 12, 0x8000010, 0x03020108, 8, 0x11}},
        {"the event log alone", {20, 8, 3, 3, 0, 0}},
        {"a code without an event entry", {13, 15, 1, 1, 0, 0}},
        {"only the low byte counts", {15, 0x104, 2, 2, 0, 0}},
        {"no channel bit: the DMI event alone", {3, 0x100, 0, 0, 0, 0}},
        {"a code without a DMI event", {16, 15, 0x4000004, 0x4000004, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Raise(c.alert);
        RaisedAlert expected = c.alert;
        expected.channels &= 0xFF;
        EXPECT_EQ(w.capture.Take(), ExpectedChannels({expected}, true));
    }
}

TEST_F(DispatcherTest, AddressesTravelWholeInTheDetailTheBroadcastAndTheSnmpValue) {
    static DWORD removalTime = 0;
    static const char summary[] = "Socket 2 changed";
    const auto timeAddress = reinterpret_cast<DWORD_PTR>(&removalTime);
    const auto textAddress = reinterpret_cast<DWORD_PTR>(summary);
    Raise({5, 15, timeAddress, 0, 0, 0});
    Raise({12, 15, 0x0C, textAddress, 0, 0});
    EXPECT_EQ(w.capture.Take(),
              ExpectedChannels({{5, 15, timeAddress, 0, 0, 0}, {12, 15, 0x0C, textAddress, 0, 0}}));
}

TEST_F(DispatcherTest, TheSnmpLibraryIsLoadedAndFreedForEachAlert) {
    ASSERT_EQ(GetModuleHandle(kSnmpExtensionLibraryName), nullptr);
    // The capture's notice fails the test when it finds its library not loaded.
    Raise({14, 15, 1, 1, 0, 0});
    EXPECT_EQ(GetModuleHandle(kSnmpExtensionLibraryName), nullptr);
    Raise({15, 15, 1, 1, 0, 0});
    EXPECT_EQ(GetModuleHandle(kSnmpExtensionLibraryName), nullptr);
    EXPECT_EQ(w.capture.Take(), ExpectedChannels({{14, 15, 1, 1, 0, 0}, {15, 15, 1, 1, 0, 0}}));
}

TEST_F(DispatcherTest, AMissingSnmpExportSkipsOnlyThatChannel) {
    nrv::RegisterInProcessModule(kSnmpExtensionLibraryName, {});
    Raise({18, 15, 2, 2, 0, 0});
    EXPECT_EQ(GetModuleHandle(kSnmpExtensionLibraryName), nullptr);
    auto expected = ExpectedChannels({{18, 15, 2, 2, 0, 0}});
    std::erase_if(expected.sent, [](const std::string& line) { return line.starts_with("snmp"); });
    EXPECT_EQ(w.capture.Take(), expected);
}

TEST_F(DispatcherTest, TheDmiExportIsLookedUpAtEveryAlert) {
    Raise({20, 0, 3, 3, 0, 0});
    EXPECT_EQ(w.capture.Take().sent, std::vector<std::string>{"dmi type=20 argument=0x3"});

    // Another module in the handle's place: a kept export would still reach the first one.
    nrv::RegisterInProcessModule("NODMIEV.DLL", {});
    HMODULE withoutExport = LoadLibrary("NODMIEV.DLL");
    ASSERT_NE(withoutExport, nullptr);
    std::swap(w.frame->m_dmiLibrary, withoutExport);
    Raise({20, 0, 3, 3, 0, 0});
    EXPECT_EQ(w.capture.Take(), nrvtest::ChannelLog{});

    FreeLibrary(w.frame->m_dmiLibrary);
    w.frame->m_dmiLibrary = nullptr;
    Raise({20, 4, 3, 3, 0, 0});
    EXPECT_EQ(w.capture.Take().sent, std::vector<std::string>{"snmp type=20 value=0x3"});
    w.frame->m_dmiLibrary = withoutExport;
    nrv::UnregisterInProcessModule("NODMIEV.DLL");
}

TEST_F(DispatcherTest, AnAllocationFailureShowsItsTextAndServesNoChannel) {
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"std::bad_alloc", "std::bad_alloc"},
        {std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        nrv::ClearRecordedNotices();
        nrvtest::FailAllocationOfSize(sizeof(AlertDetail), 1, c.text);
        Raise({1, 15, 0x4000004, 0x4000004, 1, 0});
        nrvtest::CancelAllocationFailure();
        EXPECT_EQ(w.capture.Take(), nrvtest::ChannelLog{});
        const auto notices = nrv::RecordedNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, c.shown);
    }
}

TEST(DispatcherOnWindows9x, TheEventLogChannelIsIgnoredAndTheDmiEventStillSent) {
    nrvtest::MonitorWindowSetup w({"--platform", "win95"});
    ASSERT_TRUE(IsWindows9x());
    w.capture.WatchEventLog();
    w.frame->RaiseAlert(1, 8, 0x4000004, 0x4000004, 1, 0);
    EXPECT_EQ(w.capture.Take().sent, std::vector<std::string>{"dmi type=1 argument=0x10001"});
    w.frame->RaiseAlert(1, 15, 0x4000004, 0x4000004, 1, 0);
    EXPECT_EQ(w.capture.Take(), ExpectedChannels({{1, 15, 0x4000004, 0x4000004, 1, 0}}, false));
}

}  // namespace
