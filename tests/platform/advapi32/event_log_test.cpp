#include "platform/include/event_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/advapi32/event_log_sources.h"
#include "platform/include/handles.h"
#include "platform/include/registry.h"
#include "platform/machine/event_log_store.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/child_process.h"
#include "tests/support/database_check.h"
#include "tests/support/test_machine.h"

namespace {

// Declares `source` under `log` with its message file values.
void DeclareSource(const std::string& log, const std::string& source,
                   const std::string& eventFiles = "", const std::string& categoryFiles = "") {
    std::string path = std::string(nrv::kEventLogKey) + "\\" + log + "\\" + source;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto set = [&](const char* name, const std::string& text) {
        if (text.empty()) return;
        ASSERT_EQ(
            RegSetValueEx(key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
    };
    set("EventMessageFile", eventFiles);
    set("CategoryMessageFile", categoryFiles);
    RegCloseKey(key);
}

BOOL Report(HANDLE h, DWORD id, std::vector<const char*> strings = {}, std::string data = "") {
    return ReportEvent(h, EVENTLOG_ERROR_TYPE, 1, id, nullptr, static_cast<WORD>(strings.size()),
                       static_cast<DWORD>(data.size()), strings.empty() ? nullptr : strings.data(),
                       data.empty() ? nullptr : data.data());
}

std::vector<nrv::EventLogEntry> All(const std::string& log) {
    return nrv::ReadEventLogEntries(log, 0, 1'000'000);
}

TEST(EventLog, EntriesKeepEveryFieldAndAreNumberedPerLog) {
    nrvtest::TestMachine m;
    nrv::MakeMachineClockVirtual(1'700'000'000'000'000);
    DeclareSource("System", "NRVALERT");
    HANDLE alerts = RegisterEventSource(nullptr, "nrvalert");  // names without regard to case
    HANDLE other = RegisterEventSource("\\\\nrvpc", "Somebody");
    ASSERT_NE(alerts, nullptr);
    ASSERT_NE(other, nullptr);

    const char* strings[] = {"1736-5", "C:D:", "Ol\xe1", ""};
    BYTE sid[12] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};  // S-1-5-18
    const char data[] = {1, 0, 2};
    ASSERT_TRUE(ReportEvent(alerts, EVENTLOG_WARNING_TYPE, 7, 0x800203EB, sid, 4, 3, strings,
                            const_cast<char*>(data)));
    nrv::AdvanceVirtualMicros(2'000'000);
    ASSERT_TRUE(Report(alerts, 0x800203E8));
    ASSERT_TRUE(Report(other, 42));
    EXPECT_TRUE(DeregisterEventSource(alerts));
    EXPECT_TRUE(DeregisterEventSource(other));

    auto system = All("SYSTEM");
    ASSERT_EQ(system.size(), 2u);
    const auto& first = system[0];
    EXPECT_EQ(first.log, "System");
    EXPECT_EQ(first.record, 1);
    EXPECT_EQ(first.timeMicros, 1'700'000'000'000'000);
    EXPECT_EQ(first.source, "nrvalert");
    EXPECT_EQ(first.computer, "NRVPC");
    EXPECT_EQ(first.type, EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(first.category, 7);
    EXPECT_EQ(first.eventId, 0x800203EBu);
    EXPECT_EQ(first.userSid, std::vector<BYTE>(sid, sid + 12));
    EXPECT_EQ(first.strings, (std::vector<std::string>{"1736-5", "C:D:", "Ol\xe1", ""}));
    EXPECT_EQ(first.data, (std::vector<BYTE>{1, 0, 2}));
    EXPECT_EQ(system[1].record, 2);
    EXPECT_EQ(system[1].timeMicros, 1'700'000'002'000'000);
    EXPECT_TRUE(system[1].strings.empty());
    EXPECT_TRUE(system[1].userSid.empty());
    EXPECT_TRUE(system[1].data.empty());

    // A source no log declares writes to the Application log, which numbers from 1 on its own.
    auto application = All("Application");
    ASSERT_EQ(application.size(), 1u);
    EXPECT_EQ(application[0].record, 1);
    EXPECT_EQ(application[0].source, "Somebody");
    EXPECT_EQ(nrv::ReadEventLogEntries("System", 1, 10).size(), 1u);
}

TEST(EventLog, SourceIsBoundToItsLogWhenRegistered) {
    nrvtest::TestMachine m;
    HANDLE before = RegisterEventSource(nullptr, "Late");
    DeclareSource("System", "Late");
    HANDLE after = RegisterEventSource(nullptr, "Late");
    ASSERT_TRUE(Report(before, 1));
    ASSERT_TRUE(Report(after, 2));
    EXPECT_EQ(All("Application").size(), 1u);
    EXPECT_EQ(All("System").size(), 1u);
    DeregisterEventSource(before);
    DeregisterEventSource(after);
}

TEST(EventLog, ASourceAnotherProcessDeclaresIsSeenAtTheNextRegistration) {
    nrvtest::TestMachine m;
    HANDLE before = RegisterEventSource(nullptr, "Elsewhere");  // no log declares it yet
    auto added =
        m.Tool({"reg", "add", std::string("HKLM\\") + nrv::kEventLogKey + "\\System\\Elsewhere",
                "/v", "TypesSupported", "/t", "REG_DWORD", "/d", "7", "/f"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    HANDLE after = RegisterEventSource(nullptr, "Elsewhere");
    ASSERT_TRUE(Report(before, 1));
    ASSERT_TRUE(Report(after, 2));
    EXPECT_EQ(All("Application").size(), 1u);
    EXPECT_EQ(All("System").size(), 1u);
    DeregisterEventSource(before);
    DeregisterEventSource(after);
}

TEST(EventLog, RegistrationRefusals) {
    {
        nrvtest::TestMachine m;
        SetLastError(0);
        EXPECT_EQ(RegisterEventSource(nullptr, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(RegisterEventSource(nullptr, ""), nullptr);
        EXPECT_EQ(RegisterEventSource("\\\\OTHERPC", "NRVALERT"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
        EXPECT_FALSE(DeregisterEventSource(nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    for (const char* platform : {"win95", "win98"}) {
        nrvtest::TestMachine m({"--platform", platform});
        EXPECT_EQ(RegisterEventSource(nullptr, "NRVALERT"), nullptr) << platform;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    }
}

TEST(EventLog, ReportRefusesBadArgumentsAndWritesNothing) {
    nrvtest::TestMachine m;
    HANDLE h = RegisterEventSource(nullptr, "NRVALERT");
    ASSERT_NE(h, nullptr);
    std::string longest(EVENTLOG_MAX_STRING_LENGTH, 'x'),
        tooLong(EVENTLOG_MAX_STRING_LENGTH + 1, 'x');
    const char* nullString[] = {"a", nullptr};
    const char* tooLongString[] = {tooLong.c_str()};
    BYTE badRevision[8] = {2, 0, 0, 0, 0, 0, 0, 5};
    BYTE tooManyParts[8 + 16 * 4] = {1, 16};
    char byte = 0;
    struct Case {
        const char* what;
        HANDLE handle;
        WORD type;
        PSID sid;
        WORD count;
        LPCSTR* strings;
        DWORD dataSize;
        LPVOID data;
        DWORD error;
    } cases[] = {
        {"no handle", nullptr, EVENTLOG_ERROR_TYPE, nullptr, 0, nullptr, 0, nullptr,
         ERROR_INVALID_HANDLE},
        {"unknown type", h, 3, nullptr, 0, nullptr, 0, nullptr, ERROR_INVALID_PARAMETER},
        {"strings missing", h, EVENTLOG_ERROR_TYPE, nullptr, 1, nullptr, 0, nullptr,
         ERROR_INVALID_PARAMETER},
        {"a null string", h, EVENTLOG_ERROR_TYPE, nullptr, 2, nullString, 0, nullptr,
         ERROR_INVALID_PARAMETER},
        {"string too long", h, EVENTLOG_ERROR_TYPE, nullptr, 1, tooLongString, 0, nullptr,
         ERROR_INVALID_PARAMETER},
        {"data missing", h, EVENTLOG_ERROR_TYPE, nullptr, 0, nullptr, 1, nullptr,
         ERROR_INVALID_PARAMETER},
        {"data too large", h, EVENTLOG_ERROR_TYPE, nullptr, 0, nullptr, EVENTLOG_MAX_DATA_SIZE + 1,
         &byte, ERROR_INVALID_PARAMETER},
        {"SID revision", h, EVENTLOG_ERROR_TYPE, badRevision, 0, nullptr, 0, nullptr,
         ERROR_INVALID_SID},
        {"SID parts", h, EVENTLOG_ERROR_TYPE, tooManyParts, 0, nullptr, 0, nullptr,
         ERROR_INVALID_SID},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(
            ReportEvent(c.handle, c.type, 0, 1, c.sid, c.count, c.dataSize, c.strings, c.data))
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_TRUE(All("Application").empty());

    const char* longestString[] = {longest.c_str()};
    EXPECT_TRUE(
        ReportEvent(h, EVENTLOG_AUDIT_FAILURE, 0, 1, nullptr, 1, 0, longestString, nullptr));
    ASSERT_TRUE(DeregisterEventSource(h));
    EXPECT_FALSE(Report(h, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    ASSERT_EQ(All("Application").size(), 1u);
    EXPECT_EQ(All("Application")[0].strings[0], longest);
}

TEST(EventLog, ConcurrentWritersFromSeveralProcessesLoseNothing) {
    nrvtest::TestMachine m;
    DeclareSource("System", "NRVALERT");
    constexpr int kWriters = 4, kEntries = 100;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        children.push_back(nrvtest::StartChild([w] {
            HANDLE h = RegisterEventSource(nullptr, "NRVALERT");
            if (!h) return false;
            for (int i = 0; i < kEntries; ++i) {
                std::string text = std::to_string(w) + "-" + std::to_string(i);
                if (!Report(h, static_cast<DWORD>(w), {text.c_str()})) return false;
            }
            return DeregisterEventSource(h) == TRUE;
        }));
    }
    for (pid_t pid : children) EXPECT_EQ(nrvtest::WaitForExit(pid), 0);
    auto entries = All("System");
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kWriters * kEntries));
    std::set<std::string> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].record, static_cast<std::int64_t>(i + 1));
        seen.insert(entries[i].strings.at(0));
    }
    EXPECT_EQ(seen.size(), entries.size());
}

TEST(EventLog, WriterKilledMidWriteLeavesTheLogWhole) {
    nrvtest::TestMachine m;
    pid_t writer = nrvtest::StartChild([] {
        HANDLE h = RegisterEventSource(nullptr, "Writer");
        std::string data(EVENTLOG_MAX_DATA_SIZE, 'd');
        for (int i = 0;; ++i) {
            std::string text = std::to_string(i);
            if (!Report(h, static_cast<DWORD>(i), {text.c_str()}, data)) return false;
        }
    });
    ASSERT_TRUE(nrvtest::WaitUntil(
        [] { return nrv::ReadEventLogEntries("Application", 19, 1).size() == 1; },
        std::chrono::minutes(1)));
    kill(writer, SIGKILL);
    EXPECT_EQ(nrvtest::WaitForExit(writer), 128 + SIGKILL);

    EXPECT_EQ(nrvtest::IntegrityCheck(m.Root() / "eventlog.db"), "ok");

    auto entries = All("Application");
    ASSERT_GE(entries.size(), 20u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i].record, static_cast<std::int64_t>(i + 1));
        ASSERT_EQ(entries[i].strings.at(0), std::to_string(i));
        ASSERT_EQ(entries[i].data.size(), EVENTLOG_MAX_DATA_SIZE);
    }
    HANDLE h = RegisterEventSource(nullptr, "Writer");
    EXPECT_TRUE(Report(h, 1));
    DeregisterEventSource(h);
    EXPECT_EQ(All("Application").back().record, static_cast<std::int64_t>(entries.size() + 1));
}

TEST(EventLog, LogsKeyedInLowerCaseByAnEarlierBuildAreStillRead) {
    nrvtest::TestMachine m;
    HANDLE h = RegisterEventSource(nullptr, "NRVALERT");
    ASSERT_TRUE(Report(h, 1));
    DeregisterEventSource(h);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m.Root() / "eventlog.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE events SET log_key = lower(log_key)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    std::thread([] {  // a fresh connection, as a newly started process would open
        EXPECT_EQ(All("Application").size(), 1u);
        HANDLE again = RegisterEventSource(nullptr, "NRVALERT");
        EXPECT_TRUE(Report(again, 2));
        DeregisterEventSource(again);
        auto entries = All("application");
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].record, 2);
    })
        .join();
}

TEST(EventLog, DamagedLogIsReportedAsCorrupt) {
    nrvtest::TestMachine m;
    HANDLE h = RegisterEventSource(nullptr, "NRVALERT");
    ASSERT_NE(h, nullptr);
    std::filesystem::remove(m.Root() / "eventlog.db-wal");
    std::filesystem::remove(m.Root() / "eventlog.db-shm");
    std::ofstream(m.Root() / "eventlog.db", std::ios::binary | std::ios::trunc)
        << std::string(8192, 'x');
    std::thread([&] {  // a fresh connection, as a newly started process would open
        EXPECT_FALSE(Report(h, 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT));
    })
        .join();
    DeregisterEventSource(h);
}

TEST(EventLogSources, MessageFilesComeFromTheSourceKeyWithTheSystemRootExpanded) {
    nrvtest::TestMachine m;
    DeclareSource("System", "NRVALERT",
                  "%SystemRoot%\\System32\\NrvEvnt.Dll; %WINDIR%\\a.dll;%OTHER%\\b.dll",
                  "%systemroot%\\System32\\NrvEvnt.Dll");
    EXPECT_EQ(nrv::FindEventSourceLog("NRVALERT"), "System");
    EXPECT_EQ(nrv::FindEventSourceLog("Nobody"), std::nullopt);
    EXPECT_EQ(nrv::FindEventLog("system"), "System");
    EXPECT_EQ(nrv::FindEventLog("Security"), std::nullopt);
    auto files = nrv::FindEventSourceMessageFiles("System", "nrvalert");
    EXPECT_EQ(files.eventFiles, (std::vector<std::string>{"C:\\WINNT\\System32\\NrvEvnt.Dll",
                                                          "C:\\WINNT\\a.dll", "%OTHER%\\b.dll"}));
    EXPECT_EQ(files.categoryFiles, (std::vector<std::string>{"C:\\WINNT\\System32\\NrvEvnt.Dll"}));
    EXPECT_TRUE(nrv::FindEventSourceMessageFiles("System", "Nobody").eventFiles.empty());
}

}  // namespace
