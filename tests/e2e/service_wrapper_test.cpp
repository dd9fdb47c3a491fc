// The agent as the Windows NT service "NRVALERT", end to end: installed and removed by its own
// switches, started and stopped through the machine's service control manager, with the states
// the manager recorded; and the entry a start outside the manager leaves in the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/include/handles.h"
#include "platform/include/registry.h"
#include "platform/include/sync_objects.h"
#include "platform/machine/event_log_store.h"
#include "tests/support/running_agent.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

using nrvtest::TestMachine;

constexpr const char* kServiceKey = "System\\CurrentControlSet\\Services\\NRVALERT";

struct Report {
    std::string state;
    unsigned checkPoint, waitHint, accepted;
    bool operator==(const Report&) const = default;
};

std::vector<Report> History(const TestMachine& m) {
    std::vector<Report> out;
    std::string text = m.Tool({"sc", "history", "NRVALERT", "--json"}).out;
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
        auto j = nlohmann::json::parse(text.substr(at, nl - at));
        out.push_back({j["stateName"], j["checkPoint"], j["waitHint"], j["controlsAccepted"]});
    }
    return out;
}

std::string State(const TestMachine& m) {
    auto j =
        nlohmann::json::parse(m.Tool({"sc", "query", "NRVALERT", "--json"}).out, nullptr, false);
    return j.is_object() ? j.value("stateName", "") : "";
}

bool ServiceKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A booted NT machine whose machine time runs 20 times faster than real time, with its
// administrator mutex in place (the install and remove switches need it).
class ServiceWrapper : public ::testing::Test {
protected:
    ServiceWrapper() : m_({"--time-scale", "20"}) {}
    void SetUp() override {
        ASSERT_EQ(m_.Tool({"boot"}).exitCode, 0);
        ASSERT_TRUE(nrvtest::WaitUntil([] {
            HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, "IsAdminMutex");
            if (h) CloseHandle(h);
            return h != nullptr;
        }));
    }
    void Install() {
        auto r = m_.Tool({"run", "NRVALERT.EXE", "/I"});
        ASSERT_EQ(r.out, "Norvel Local Alerter installed.\n");
    }
    void StartAndWaitRunning(const std::vector<std::string>& args) {
        std::vector<std::string> command = {"sc", "start", "NRVALERT"};
        command.insert(command.end(), args.begin(), args.end());
        ASSERT_EQ(m_.Tool(command).exitCode, 0);
        ASSERT_TRUE(
            nrvtest::WaitUntil([&] { return State(m_) == "RUNNING"; }, std::chrono::seconds(30)));
    }
    TestMachine m_;
};

TEST_F(ServiceWrapper, InstallLeavesTheServiceAsWindowsWould) {
    Install();
    auto qc = m_.Tool({"sc", "qc", "NRVALERT"}).out;
    for (const char* line :
         {"TYPE               : 110  WIN32_OWN_PROCESS (interactive)",
          "START_TYPE         : 2   AUTO_START", "ERROR_CONTROL      : 1   NORMAL",
          "BINARY_PATH_NAME   : NRVAlert.exe", "DISPLAY_NAME       : Norvel Local Alerter",
          "SERVICE_START_NAME : LocalSystem"})
        EXPECT_NE(qc.find(line), std::string::npos) << line << "\n" << qc;
    // A second install names the failing call and the system's text with its code.
    auto again = m_.Tool({"run", "NRVALERT.EXE", "/I"});
    // The agent prints its texts in the system code page; the host reads them in its own.
    EXPECT_EQ(again.out, "CreateService failed - O serviço especificado já existe. (0x431)\n");
}

TEST_F(ServiceWrapper, ARunAndAStopAsTheManagerRecordedThem) {
    Install();
    StartAndWaitRunning({"/D"});
    // The start parameter /D shows the monitor window.
    EXPECT_NE(m_.Tool({"windows"}).out.find("\"NRVAlert\" visible"), std::string::npos);

    ASSERT_EQ(m_.Tool({"sc", "stop", "NRVALERT"}).exitCode, 0);
    ASSERT_TRUE(
        nrvtest::WaitUntil([&] { return State(m_) == "STOPPED"; }, std::chrono::seconds(30)));
    auto history = History(m_);
    // START_PENDING (1, 3000), once more a second while the application starts, (.., 6000),
    // RUNNING, then the stop continues the numbering, and STOPPED.
    ASSERT_GE(history.size(), 6u);
    EXPECT_EQ(history[0], (Report{"START_PENDING", 1, 3000, 0}));
    const std::size_t n = history.size();
    for (std::size_t i = 1; i + 4 < n; ++i)
        EXPECT_EQ(history[i], (Report{"START_PENDING", static_cast<unsigned>(i + 1), 3000, 0}));
    const unsigned last = static_cast<unsigned>(n - 3);
    EXPECT_EQ(history[n - 4], (Report{"START_PENDING", last, 6000, 0}));
    EXPECT_EQ(history[n - 3], (Report{"RUNNING", 0, 0, 1}));
    EXPECT_EQ(history[n - 2], (Report{"STOP_PENDING", last + 1, 0, 1}));
    EXPECT_EQ(history[n - 1], (Report{"STOPPED", 0, 0, 1}));
    // The stop reached the agent as "NRVALERT: Close": its window is gone with it.
    EXPECT_TRUE(nrvtest::WaitUntil(
        [&] { return m_.Tool({"windows"}).out.find("\"NRVAlert\"") == std::string::npos; }));
    // Without /D the window stays hidden.
    StartAndWaitRunning({"/X"});
    EXPECT_EQ(m_.Tool({"windows"}).out.find("\"NRVAlert\" visible"), std::string::npos);
}

// Event identifiers (without their severity bits) of the manager's System log entries about the
// agent's service.
std::vector<unsigned> ManagerEvents() {
    std::vector<unsigned> ids;
    for (const auto& e : nrv::ReadEventLogEntries("System", 0, 1000))
        if (e.source == "Service Control Manager" && !e.strings.empty() &&
            e.strings[0] == "Norvel Local Alerter")
            ids.push_back(e.eventId & 0xFFFF);
    return ids;
}

TEST_F(ServiceWrapper, AStartWhoseApplicationFailsNeverReportsRunning) {
    Install();
    nrvtest::RunningAgent plain(m_);  // holds the single-instance event
    ASSERT_TRUE(plain.WaitForWindow());
    ASSERT_EQ(m_.Tool({"sc", "start", "NRVALERT"}).exitCode, 0);
    ASSERT_TRUE(
        nrvtest::WaitUntil([&] { return State(m_) == "STOPPED"; }, std::chrono::seconds(30)));
    for (const Report& r : History(m_)) EXPECT_NE(r.state, "RUNNING");
    auto status = nlohmann::json::parse(m_.Tool({"sc", "query", "NRVALERT", "--json"}).out);
    EXPECT_EQ(status["win32ExitCode"], 1066);  // ERROR_SERVICE_SPECIFIC_ERROR
    EXPECT_EQ(status["serviceExitCode"], 1);
    auto events = ManagerEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), 7024u), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), 7034u), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), 7036u), events.end()) << "never running";
}

TEST_F(ServiceWrapper, TheShownMonitorWindowsFileExitEndsTheAgent) {
    Install();
    StartAndWaitRunning({"/D"});
    // The frame's menu bar holds menu 128; its "Exit" is the framework's exit command.
    EXPECT_NE(m_.Tool({"windows", "--tree"}).out.find("  menu bar \"File\" (36,55)-(64,74)"),
              std::string::npos);
    ASSERT_EQ(m_.Tool({"click", "NRVAlert", "File"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        return m_.Tool({"windows", "--tree"}).out.find("item 57665 \"Exit\"") != std::string::npos;
    }));
    auto exit = m_.Tool({"click", "menu", "Exit"});
    ASSERT_EQ(exit.exitCode, 0) << exit.err;
    EXPECT_TRUE(
        nrvtest::WaitUntil([&] { return State(m_) == "STOPPED"; }, std::chrono::seconds(30)));
}

TEST_F(ServiceWrapper, RemovingARunningServiceStopsItFirst) {
    Install();
    StartAndWaitRunning({});
    auto r = m_.Tool({"run", "NRVALERT.EXE", "/U"});
    EXPECT_EQ(r.out.rfind("Stopping Norvel Local Alerter.", 0), 0u) << r.out;
    const std::string end = "\nNorvel Local Alerter stopped.\nNorvel Local Alerter removed.\n";
    ASSERT_GE(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end) << r.out;
    EXPECT_FALSE(ServiceKeyExists());
}

TEST_F(ServiceWrapper, RemovingARunningServiceMarkedForDeletionStopsIt) {
    Install();
    StartAndWaitRunning({});
    ASSERT_EQ(m_.Tool({"sc", "delete", "NRVALERT"}).exitCode, 0);
    auto r = m_.Tool({"run", "NRVALERT.EXE", "/U"});
    // Stopped, then kept until /U's own handle closes: its delete finds it marked already.
    const std::string end =
        "\nNorvel Local Alerter stopped.\nDeleteService failed - O serviço especificado foi "
        "marcado "
        "para exclusão. (0x430)\n";
    ASSERT_GE(r.out.size(), end.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end) << r.out;
    EXPECT_FALSE(ServiceKeyExists());
}

TEST_F(ServiceWrapper, RemovingAStoppedServicePrintsOnlyTheRemoval) {
    Install();
    ASSERT_TRUE(ServiceKeyExists());
    auto r = m_.Tool({"run", "NRVALERT.EXE", "/U"});
    EXPECT_EQ(r.out, "Norvel Local Alerter removed.\n");
    EXPECT_FALSE(ServiceKeyExists());
    // Once more: nothing to open.
    r = m_.Tool({"run", "NRVALERT.EXE", "/U"});
    EXPECT_EQ(r.out,
              "OpenService failed - O serviço especificado não existe como serviço instalado. "
              "(0x424)\n");
}

TEST(ServiceWrapperOutsideTheManager, TheDispatcherFailureIsLogged) {
    TestMachine m({"--time-scale", "1000"});
    ASSERT_EQ(m.Tool({"run", "NRVALERT.EXE"}).exitCode, 1);
    std::vector<std::vector<std::string>> entries;
    for (const auto& e : nrv::ReadEventLogEntries("Application", 0, 100))
        if (e.source == "NRVALERT" && e.type == 1 && e.eventId == 0) entries.push_back(e.strings);
    EXPECT_EQ(entries, (std::vector<std::vector<std::string>>{
                           {"NRVALERT error: 1063", "StartServiceCtrlDispatcher failed."}}));
}

}  // namespace
