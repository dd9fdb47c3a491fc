// The event log channel: the event source's registration and one entry per alert, with the
// failure paths of the composition and of allocation, on Windows NT only.
#include "agent/alerts/event_log_reporting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/alerts/alert_locator.h"
#include "agent/alerts/event_strings.h"
#include "agent/config/alert_settings.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/probes/platform_checks.h"
#include "agent/res/string_table.h"
#include "platform/base/codepage.h"
#include "platform/include/event_log.h"
#include "platform/include/format_message.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/registry.h"
#include "platform/machine/event_log_store.h"
#include "tests/agent/failing_allocations.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/agent/registry_values.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::DwordValue;
using nrvtest::FakeHardwareInterface;
using nrvtest::PutDword;
using nrvtest::PutText;
using nrvtest::ReadMachineValue;
using nrvtest::StoredValue;

const std::string kSourceKey = "System\\CurrentControlSet\\Services\\EventLog\\System\\NRVALERT";
const std::string kMessageFile = "%SystemRoot%\\System32\\NrvEvnt.Dll";

StoredValue ExpandString(const std::string& text) {
    return {REG_EXPAND_SZ, std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1)};
}

std::vector<nrv::EventLogEntry> SystemLog() {
    return nrv::ReadEventLogEntries("System", 0, 1000);
}

std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& notice : nrv::RecordedNotices())
        if (notice.kind == nrv::DesktopNotice::Kind::MessageBox) texts.push_back(notice.text);
    return texts;
}

class EventLogReportingTest : public ::testing::Test {
protected:
    explicit EventLogReportingTest(const std::vector<std::string>& machineArgs = {})
        : machine_(machineArgs) {
        ResetPlatformChecks();
        CAlertSettings::ForgetProcessInitialisation();
        CHardwareProbe::ResetCache();
        nrv::ClearRecordedNotices();
        std::vector<BYTE> ide(118, 0);
        PutDword(ide, 21, 0xC);
        ide[33] = 5;
        PutText(ide, 66, "IDE MODEL");
        fake_.Answer(0x05, 0x00, {1, 0, 0, 0}, 0, ide);
        fake_.Answer(0x2A, 0x00, {1, 0, 0, 0}, 1);  // no such slot
    }
    ~EventLogReportingTest() override {
        ResetPlatformChecks();
        CAlertSettings::ForgetProcessInitialisation();
    }

    nrvtest::TestMachine machine_;
    FakeHardwareInterface fake_;
    const AlertDetail ideFailure_{MakeIdeDriveLocator(1, 0xC), kSubKindIdeDrive, 0};
};

TEST_F(EventLogReportingTest, AnAlertBecomesOneErrorEntryOfTheSourceWithItsIdentifierAndStrings) {
    EXPECT_TRUE(ReportAlertToEventLog(2, nullptr));
    EXPECT_TRUE(ReportAlertToEventLog(1, &ideFailure_));
    auto entries = SystemLog();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].source, "NRVALERT");
    EXPECT_EQ(entries[0].eventId, 0x800203E8u);
    EXPECT_EQ(entries[0].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(entries[0].category, 1);
    EXPECT_TRUE(entries[0].strings.empty());
    EXPECT_TRUE(entries[0].userSid.empty());
    EXPECT_TRUE(entries[0].data.empty());
    EXPECT_EQ(entries[1].eventId, 0x800203EBu);
    ASSERT_EQ(entries[1].strings.size(), 8u);
    EXPECT_EQ(entries[1].strings[0], "1736-5");
    EXPECT_EQ(entries[1].strings[1], "C:D:");
    EXPECT_TRUE(BoxTexts().empty());

    // The four values, in this order, each as the message file convention has it.
    EXPECT_EQ(nrvtest::MachineValueNames(kSourceKey),
              (std::vector<std::string>{"CategoryCount", "CategoryMessageFile", "TypeSupported",
                                        "EventMessageFile"}));
    EXPECT_EQ(ReadMachineValue(kSourceKey, "CategoryCount"), DwordValue(1));
    EXPECT_EQ(ReadMachineValue(kSourceKey, "CategoryMessageFile"), ExpandString(kMessageFile));
    EXPECT_EQ(ReadMachineValue(kSourceKey, "TypeSupported"), DwordValue(7));
    EXPECT_EQ(ReadMachineValue(kSourceKey, "EventMessageFile"), ExpandString(kMessageFile));
}

TEST_F(EventLogReportingTest, RegistrationLeavesWhatExistsAndRecreatesADeletedKey) {
    nrvtest::WriteMachineDword(kSourceKey, "TypeSupported", 3);
    nrvtest::WriteMachineValue(kSourceKey, "EventMessageFile", REG_SZ, {'x', 0});
    ASSERT_TRUE(RegisterEventLogSource());
    EXPECT_EQ(ReadMachineValue(kSourceKey, "TypeSupported"), DwordValue(3));
    EXPECT_EQ(ReadMachineValue(kSourceKey, "EventMessageFile"), (StoredValue{REG_SZ, {'x', 0}}));
    EXPECT_EQ(ReadMachineValue(kSourceKey, "CategoryCount"), DwordValue(1));

    // Deleted while the agent runs: the next entry puts it back.
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, kSourceKey.c_str()), ERROR_SUCCESS);
    ASSERT_FALSE(nrvtest::MachineKeyExists(kSourceKey));
    EXPECT_TRUE(ReportAlertToEventLog(3, nullptr));
    EXPECT_EQ(ReadMachineValue(kSourceKey, "TypeSupported"), DwordValue(7));
    EXPECT_EQ(ReadMachineValue(kSourceKey, "EventMessageFile"), ExpandString(kMessageFile));
    ASSERT_EQ(SystemLog().size(), 1u);
    EXPECT_EQ(SystemLog()[0].log, "System");
}

TEST_F(EventLogReportingTest, AFailedCompositionShowsMessage7000AndWritesNothing) {
    EXPECT_FALSE(ReportAlertToEventLog(23, nullptr));
    const AlertDetail noCard{1, 0, 0};
    EXPECT_FALSE(ReportAlertToEventLog(23, &noCard));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(2, LoadAppString(IDS_EVENT_MESSAGE_FAILED))));
    auto notices = nrv::RecordedNotices();
    EXPECT_EQ(notices[0].type, MB_OK);
    EXPECT_TRUE(SystemLog().empty());
}

TEST_F(EventLogReportingTest, TypesWithoutAnIdentifierWriteNoEntry) {
    for (DWORD type : {4u, 13u, 24u, 200u}) {
        const AlertDetail battery{1, 0, 0};
        EXPECT_FALSE(ReportAlertToEventLog(type, &battery)) << type;
    }
    EXPECT_TRUE(SystemLog().empty());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EventLogReportingTest, AnAllocationFailureShowsTheSystemsTextAndGivesEverythingBack) {
    // Once, so that the caches of the first report and of the system's texts are made and the
    // box record has its room.
    ASSERT_TRUE(ReportAlertToEventLog(1, &ideFailure_));
    char text[256];
    ASSERT_GT(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_NOT_ENOUGH_MEMORY, 0, text,
                            sizeof text, nullptr),
              0u);
    MessageBox(nullptr, "warm", nullptr, MB_OK);
    nrv::ClearRecordedNotices();
    const std::string systemText =
        nrv::Utf8ToCp1252("Não há memória suficiente para processar este comando.");
    int failuresShown = 0;
    std::size_t entries = SystemLog().size();
    for (int nth = 1;; ++nth) {
        const std::ptrdiff_t before = nrvtest::LiveAllocations();
        nrvtest::FailAllocation(nth);
        const bool written = ReportAlertToEventLog(1, &ideFailure_);
        const bool failed = nrvtest::StopFailingAllocations();
        bool boxShown = false, systemTextShown = false;
        {
            const std::vector<std::string> boxes = BoxTexts();
            boxShown = !boxes.empty();
            systemTextShown = boxes == std::vector<std::string>{systemText};
        }
        nrv::ClearRecordedNotices();
        EXPECT_EQ(nrvtest::LiveAllocations(), before) << "allocation " << nth;
        if (!failed) {  // every allocation of a report has had its turn
            EXPECT_TRUE(written);
            EXPECT_FALSE(boxShown);
            break;
        }
        // Failures inside the registry or the event log are theirs to report; the composition's
        // are shown with the system's text, and no entry is written.
        const std::size_t now = SystemLog().size();
        if (boxShown) {
            EXPECT_TRUE(systemTextShown) << "allocation " << nth;
            EXPECT_FALSE(written);
            EXPECT_EQ(now, entries) << "allocation " << nth;
            ++failuresShown;
        }
        EXPECT_LE(now, entries + 1);
        entries = now;
        ASSERT_LT(nth, 100000);
    }
    EXPECT_GT(failuresShown, 8) << "each of the eight strings and the array can fail";
}

class EventLogReportingOn9x : public EventLogReportingTest,
                              public ::testing::WithParamInterface<const char*> {
protected:
    EventLogReportingOn9x() : EventLogReportingTest({"--platform", GetParam()}) {}
};

TEST_P(EventLogReportingOn9x, NoEntryAndNoSourceKey) {
    EXPECT_FALSE(ReportAlertToEventLog(2, nullptr));
    EXPECT_FALSE(ReportAlertToEventLog(1, &ideFailure_));
    EXPECT_FALSE(nrvtest::MachineKeyExists(kSourceKey));
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Windows9x, EventLogReportingOn9x, ::testing::Values("win95", "win98"));

class EventLogReportingAsUser : public EventLogReportingTest {
protected:
    EventLogReportingAsUser() : EventLogReportingTest({"--no-admin"}) {}
};

TEST_F(EventLogReportingAsUser, ASourceThatCannotBeRegisteredWritesNothingAndSaysNothing) {
    EXPECT_FALSE(RegisterEventLogSource());
    EXPECT_FALSE(ReportAlertToEventLog(2, nullptr));
    EXPECT_FALSE(nrvtest::MachineKeyExists(kSourceKey));
    EXPECT_TRUE(SystemLog().empty());
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
