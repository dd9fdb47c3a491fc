// What the host's journal receives of an event log entry, and that the event log does not
// depend on it.
#include "platform/advapi32/event_journal.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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

// A datagram socket the test binds, standing in for the journal's or syslog's.
class ListeningSocket {
public:
    explicit ListeningSocket(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("cannot bind " + path_.string());
    }
    ~ListeningSocket() { close(fd_); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The datagram already sent (the send returned before the call): none when nothing came.
    std::string Received() const {
        char buffer[65536];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

class JournalRoutes : public ::testing::Test {
protected:
    JournalRoutes() : machine_({"--journal"}), dir_(nrvtest::MakeTempDir("nrv-journal")) {}
    ~JournalRoutes() override { std::filesystem::remove_all(dir_); }

    nrv::JournalSockets Sockets() const {
        return {(dir_ / "journal.sock").string(), (dir_ / "log.sock").string()};
    }

    nrvtest::TestMachine machine_;
    std::filesystem::path dir_;
};

TEST_F(JournalRoutes, TheJournalGetsTheFieldsInItsNativeForm) {
    ListeningSocket journal(Sockets().journal), syslog(Sockets().syslog);
    EXPECT_EQ(nrv::FindJournalRoute(Sockets()), nrv::JournalRoute::Journal);
    EXPECT_EQ(nrv::ForwardToJournal(Entry(), Sockets()), nrv::JournalRoute::Journal);
    const std::string got = journal.Received();
    EXPECT_NE(got.find("PRIORITY=3\nSYSLOG_IDENTIFIER=NRVALERT\n"), std::string::npos) << got;
    EXPECT_NE(got.find("NRV_EVENT_CODE=1003\n"), std::string::npos) << got;
    EXPECT_EQ(syslog.Received(), "") << "one copy only";
}

TEST_F(JournalRoutes, WithoutAJournalSyslogGetsTheSameFields) {
    ListeningSocket syslog(Sockets().syslog);
    EXPECT_EQ(nrv::FindJournalRoute(Sockets()), nrv::JournalRoute::Syslog);
    EXPECT_EQ(nrv::ForwardToJournal(Entry(), Sockets()), nrv::JournalRoute::Syslog);
    const std::string got = syslog.Received();
    EXPECT_EQ(got.rfind("<11>", 0), 0u) << "facility user, priority error: " << got;
    EXPECT_NE(got.find(" NRVALERT[" + std::to_string(getpid()) +
                       "]: [nrv@32473 SOURCE=\"NRVALERT\""
                       " LOG=\"System\" COMPUTER=\"NRVPC\" RECORD=\"7\""),
              std::string::npos)
        << got;
    EXPECT_NE(got.find(" STRING_2=\"Unidade de Disco R\xC3\xADgido 1\"] [1003] "),
              std::string::npos)
        << got;
    EXPECT_EQ(got.find('\n'), std::string::npos) << "one line";
}

TEST_F(JournalRoutes, AHostWithNeitherCountsTheCopiesItCouldNotSend) {
    EXPECT_EQ(nrv::FindJournalRoute(Sockets()), nrv::JournalRoute::Nowhere);
    EXPECT_EQ(nrv::ForwardToJournal(Entry(), Sockets()), nrv::JournalRoute::Nowhere);
    EXPECT_EQ(nrv::ForwardToJournal(Entry(), Sockets()), nrv::JournalRoute::Nowhere);
    {
        ListeningSocket syslog(Sockets().syslog);
        EXPECT_EQ(nrv::ForwardToJournal(Entry(), Sockets()), nrv::JournalRoute::Syslog);
    }
    const std::map<std::string, std::int64_t> expected = {{"nowhere", 2}, {"syslog", 1}};
    EXPECT_EQ(nrv::JournalCopyCounts(), expected);
    EXPECT_NE(nrv::JournalRouteWords(nrv::JournalRoute::Nowhere, Sockets()).find("neither"),
              std::string::npos);
}

TEST(EventJournal, ValuesWithLineBreaksUseTheBinaryForm) {
    ListeningSocket journal(nrvtest::MakeTempDir("nrv-journal") / "j.sock");
    nrvtest::TestMachine m({"--journal"});
    nrv::EventLogEntry e = Entry();
    e.eventId = 0;  // no message file: the "cannot be found" text, with a line break
    e.strings = {"um\ndois"};
    ASSERT_EQ(nrv::ForwardToJournal(e, {journal.Path().string(), "/nonexistent"}),
              nrv::JournalRoute::Journal);
    const std::string got = journal.Received();
    const std::string value = "um\ndois";
    std::string binary = "NRV_STRING_1\n";
    for (int i = 0; i < 8; ++i) binary.push_back(static_cast<char>(i == 0 ? value.size() : 0));
    EXPECT_NE(got.find(binary + value + "\n"), std::string::npos);
    std::filesystem::remove_all(journal.Path().parent_path());
}

}  // namespace
