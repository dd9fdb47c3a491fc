// What the host's journal receives of an event log entry, and that the event log does not
// depend on it.
#include "platform/advapi32/event_journal.h"

#include <gtest/gtest.h>

#include "platform/include/event_log.h"
#include "platform/machine/event_log_store.h"
#include "tests/support/test_machine.h"

namespace {

nrv::EventLogEntry Entry() {
    nrv::EventLogEntry e;
    e.log = "System";
    e.record = 7;
    e.source = "NRVALERT";
    e.computer = "NRVPC";
    e.type = EVENTLOG_ERROR_TYPE;
    e.category = 1;
    e.eventId = 0x800203EB;
    e.strings = {"1736-5", "Unidade de Disco R\xEDgido 1"};  // Windows-1252
    return e;
}

nrv::EventDescription Described() {
    nrv::EventDescription d;
    d.typeName = "error";
    d.message = "Erro 1736-5: o disco r\xEDgido\r\nprev\xEA uma falha.";
    d.described = true;
    return d;
}

TEST(EventJournal, PrioritiesOfTheEventTypes) {
    const struct {
        WORD type;
        int priority;
    } cases[] = {
        {EVENTLOG_ERROR_TYPE, 3},    {EVENTLOG_WARNING_TYPE, 4},     {EVENTLOG_AUDIT_FAILURE, 4},
        {EVENTLOG_AUDIT_SUCCESS, 5}, {EVENTLOG_INFORMATION_TYPE, 6}, {EVENTLOG_SUCCESS, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(nrv::JournalPriority(c.type), c.priority) << c.type;
}

TEST(EventJournal, TheRecordCarriesTheEntryInUtf8) {
    const nrv::JournalRecord r = nrv::ComposeJournalRecord(Entry(), Described(), "/tmp/pc");
    EXPECT_EQ(r.priority, 3);
    const std::vector<std::string> expected = {
        "MESSAGE=Erro 1736-5: o disco r\xC3\xADgido\r\nprev\xC3\xAA uma falha.",
        "PRIORITY=3",
        "SYSLOG_IDENTIFIER=NRVALERT",
        "NRV_SOURCE=NRVALERT",
        "NRV_LOG=System",
        "NRV_COMPUTER=NRVPC",
        "NRV_RECORD=7",
        "NRV_EVENT_ID=2147615723",
        "NRV_EVENT_CODE=1003",
        "NRV_EVENT_TYPE=error",
        "NRV_CATEGORY=1",
        "NRV_MACHINE=/tmp/pc",
        "NRV_STRING_1=1736-5",
        "NRV_STRING_2=Unidade de Disco R\xC3\xADgido 1",
    };
    EXPECT_EQ(r.fields, expected);
}

TEST(EventJournal, TheSyslogLineIsOneLine) {
    EXPECT_EQ(nrv::SyslogLine(Entry(), Described()),
              "[1003] Erro 1736-5: o disco r\xC3\xADgido prev\xC3\xAA uma falha. "
              "(1736-5; Unidade de Disco R\xC3\xADgido 1)");
}

TEST(EventJournal, ReportingSucceedsWithoutAnyJournalToReceive) {
    nrvtest::TestMachine m({"--journal"});
    HANDLE h = RegisterEventSource(nullptr, "NRVALERT");
    ASSERT_NE(h, nullptr);
    const char* strings[] = {"um"};
    EXPECT_TRUE(ReportEvent(h, EVENTLOG_WARNING_TYPE, 0, 5, nullptr, 1, 0, strings, nullptr));
    DeregisterEventSource(h);
    const auto entries = nrv::ReadEventLogEntries("Application", 0, 10);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].strings, std::vector<std::string>{"um"});
}

}  // namespace
