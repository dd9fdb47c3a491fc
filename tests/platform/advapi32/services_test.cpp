// The service control manager of a machine, through the advapi32 calls: the life of a service
// as the manager sees it, the errors Windows gives, who may do what, boot and shut-down, and
// what a process the manager did not start gets.
#include "platform/include/winsvc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/include/handles.h"
#include "platform/include/registry.h"
#include "platform/machine/event_log_store.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/child_process.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

// A booted machine with an administrator's handle on its manager, and a record file that the
// test service writes.
class Services : public ::testing::Test {
protected:
    explicit Services(std::vector<std::string> initArgs = {}) : machine_(std::move(initArgs)) {
        record_ = machine_.Root().parent_path() / "record.txt";
    }
    void SetUp() override {
        ASSERT_EQ(machine_.Tool({"boot"}).exitCode, 0);
        manager_ = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (manager_) CloseServiceHandle(manager_);
    }

    // Enters TESTSVC.EXE as the service NAME, with its behaviour words.
    SC_HANDLE Create(const std::string& name, const std::string& words = "",
                     DWORD start = SERVICE_DEMAND_START) {
        std::string image = "TESTSVC.EXE record " + record_.string() + " " + words;
        SC_HANDLE s =
            CreateService(manager_, name.c_str(), (name + " display").c_str(), SERVICE_ALL_ACCESS,
                          SERVICE_WIN32_OWN_PROCESS, start, SERVICE_ERROR_NORMAL, image.c_str(),
                          nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(s, nullptr) << GetLastError();
        return s;
    }

    static DWORD State(SC_HANDLE s) {
        SERVICE_STATUS status{};
        return QueryServiceStatus(s, &status) ? status.dwCurrentState : 0;
    }

    bool WaitForState(SC_HANDLE s, DWORD state) {
        return nrvtest::WaitUntil([&] { return State(s) == state; });
    }

    std::vector<std::string> Record() const {
        std::ifstream in(record_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The manager's own entries about the test's services in the System log (the machine's SNMP
    // service has its own): identifier and first insertion string.
    static std::vector<std::pair<DWORD, std::string>> ManagerEvents() {
        std::vector<std::pair<DWORD, std::string>> out;
        for (const auto& e : nrv::ReadEventLogEntries("System", 0, 1000))
            if (e.source == "Service Control Manager" && !e.strings.empty() &&
                e.strings[0].find("SNMP") == std::string::npos)
                out.push_back({e.eventId & 0xFFFF, e.strings.empty() ? "" : e.strings[0]});
        return out;
    }

    nrvtest::TestMachine machine_;
    std::filesystem::path record_;
    SC_HANDLE manager_ = nullptr;
};

TEST_F(Services, ANormalRunAsTheManagerSeesIt) {
    SC_HANDLE s = Create("TESTSVC");
    LPCSTR args[] = {"/D", "two words"};
    ASSERT_TRUE(StartService(s, 2, args)) << GetLastError();
    ASSERT_TRUE(WaitForState(s, SERVICE_RUNNING));
    SERVICE_STATUS status{};
    ASSERT_TRUE(QueryServiceStatus(s, &status));
    EXPECT_EQ(status.dwControlsAccepted, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN);

    ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &status)) << GetLastError();
    // As the handler reported it, or already stopped: the main routine may have been quicker.
    EXPECT_TRUE(status.dwCurrentState == SERVICE_STOP_PENDING ||
                status.dwCurrentState == SERVICE_STOPPED)
        << status.dwCurrentState;
    ASSERT_TRUE(WaitForState(s, SERVICE_STOPPED));
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return Record().size() == 3; }));
    EXPECT_EQ(Record(), (std::vector<std::string>{"main TESTSVC /D two words", "control 1",
                                                  "dispatcher returned"}));
    using Events = std::vector<std::pair<DWORD, std::string>>;
    EXPECT_EQ(ManagerEvents(), (Events{{7036, "TESTSVC display"}, {7036, "TESTSVC display"}}));
    CloseServiceHandle(s);
}

TEST_F(Services, ErrorsAsWindowsGivesThem) {
    SERVICE_STATUS status{};
    EXPECT_EQ(OpenService(manager_, "NOSUCH", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);

    SC_HANDLE s = Create("TESTSVC");
    EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_EQ(CreateService(manager_, "testsvc", "x", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                            SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "TESTSVC.EXE", nullptr,
                            nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS);

    ASSERT_TRUE(StartService(s, 0, nullptr));
    EXPECT_FALSE(StartService(s, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
    ASSERT_TRUE(WaitForState(s, SERVICE_RUNNING));
    EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_PAUSE, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL);
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);  // the status comes back with a refusal
    EXPECT_FALSE(ControlService(s, 17, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(ControlService(s, SERVICE_CONTROL_INTERROGATE, &status));
    EXPECT_TRUE(ControlService(s, 200, &status));  // a control of the service's own

    // Deleting a running service marks it; it goes when it has stopped and its last handle closed.
    ASSERT_TRUE(DeleteService(s));
    EXPECT_FALSE(DeleteService(s));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    EXPECT_EQ(CreateService(manager_, "TESTSVC", "x", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                            SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "TESTSVC.EXE", nullptr,
                            nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\TESTSVC", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD flag = 0, size = sizeof flag;
    EXPECT_EQ(
        RegQueryValueEx(key, "DeleteFlag", nullptr, nullptr, reinterpret_cast<BYTE*>(&flag), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(flag, 1u);
    RegCloseKey(key);
    SC_HANDLE other = OpenService(manager_, "TESTSVC", SERVICE_QUERY_STATUS);
    ASSERT_NE(other, nullptr) << GetLastError();
    ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &status));
    ASSERT_TRUE(WaitForState(s, SERVICE_STOPPED));  // still there while handles are open
    CloseServiceHandle(s);
    EXPECT_EQ(State(other), static_cast<DWORD>(SERVICE_STOPPED));
    CloseServiceHandle(other);
    EXPECT_EQ(OpenService(manager_, "TESTSVC", SERVICE_QUERY_STATUS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\TESTSVC", 0,
                           KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Services, ControlsTheServiceDoesNotAcceptFail) {
    SC_HANDLE s = Create("TESTSVC", "no-stop");
    ASSERT_TRUE(StartService(s, 0, nullptr));
    ASSERT_TRUE(WaitForState(s, SERVICE_RUNNING));
    SERVICE_STATUS status{};
    EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL);
    CloseServiceHandle(s);
}

TEST_F(Services, AServiceThatEndsWithoutReportingIsStoppedWithItsExitCode) {
    SC_HANDLE s = Create("TESTSVC", "exit 7");
    ASSERT_TRUE(StartService(s, 0, nullptr));
    ASSERT_TRUE(WaitForState(s, SERVICE_STOPPED));
    SERVICE_STATUS status{};
    ASSERT_TRUE(QueryServiceStatus(s, &status));
    EXPECT_EQ(status.dwWin32ExitCode, 7u);
    EXPECT_TRUE(nrvtest::WaitUntil([&] {
        auto events = ManagerEvents();
        return !events.empty() &&
               events.back() == std::make_pair(DWORD{7034}, std::string("TESTSVC display"));
    }));
    CloseServiceHandle(s);
}

TEST_F(Services, AStoppedServiceWithAnErrorIsRecorded) {
    SC_HANDLE s = Create("TESTSVC", "error 31");
    ASSERT_TRUE(StartService(s, 0, nullptr));
    ASSERT_TRUE(WaitForState(s, SERVICE_RUNNING));
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &status));
    ASSERT_TRUE(WaitForState(s, SERVICE_STOPPED));
    ASSERT_TRUE(QueryServiceStatus(s, &status));
    EXPECT_EQ(status.dwWin32ExitCode, 31u);
    EXPECT_EQ(ManagerEvents().back().first, 7023u);
    CloseServiceHandle(s);
}

TEST_F(Services, AStartPendingServiceWithoutProgressIsRecordedAsHung) {
    nrv::MakeMachineClockVirtual(nrv::MachineNowMicros());
    SC_HANDLE s = Create("TESTSVC", "hang-start");
    ASSERT_TRUE(StartService(s, 0, nullptr));
    SERVICE_STATUS status{};
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return QueryServiceStatus(s, &status) && status.dwCheckPoint == 1; }));
    nrv::AdvanceVirtualMicros(2900 * 1000);  // within its wait hint of 3000 ms
    EXPECT_FALSE(nrvtest::WaitUntil([&] { return ManagerEvents().size() > 0; },
                                    std::chrono::milliseconds(100)));
    nrv::AdvanceVirtualMicros(200 * 1000);
    EXPECT_TRUE(nrvtest::WaitUntil([&] {
        auto events = ManagerEvents();
        return events.size() == 1 && events[0].first == 7022;
    }));
    EXPECT_EQ(State(s), SERVICE_START_PENDING);
    // Pending, it takes no stop.
    EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    CloseServiceHandle(s);
}

TEST_F(Services, AProcessTheManagerDidNotStartCannotConnectItsDispatcher) {
    SERVICE_TABLE_ENTRY table[] = {{const_cast<LPSTR>("X"), [](DWORD, LPSTR*) {}},
                                   {nullptr, nullptr}};
    EXPECT_FALSE(StartServiceCtrlDispatcher(table));
    EXPECT_EQ(GetLastError(), ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    EXPECT_EQ(RegisterServiceCtrlHandler("X", [](DWORD) {}), 0u);
    SERVICE_STATUS status{SERVICE_WIN32_OWN_PROCESS, SERVICE_RUNNING, 0, 0, 0, 0, 0};
    EXPECT_FALSE(SetServiceStatus(1, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // The service's own program, run by hand, fails the same way.
    auto run = machine_.Tool({"run", "TESTSVC.EXE", "record", record_.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Record(), std::vector<std::string>{"dispatcher failed 1063"});
}

TEST_F(Services, AKilledClientChangesNothing) {
    SC_HANDLE s = Create("TESTSVC", "hang-start");
    // A client killed while it waits for the start to be acknowledged, and one killed at once.
    pid_t child = nrvtest::StartChild([] {
        SC_HANDLE m = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE c = OpenService(m, "TESTSVC", SERVICE_ALL_ACCESS);
        StartService(c, 0, nullptr);
        return true;
    });
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return State(s) == SERVICE_START_PENDING; }));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    SERVICE_STATUS status{};
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return QueryServiceStatus(s, &status) && status.dwCheckPoint == 1; }));
    SC_HANDLE other = Create("OTHERSVC");
    EXPECT_TRUE(StartService(other, 0, nullptr)) << GetLastError();
    EXPECT_TRUE(WaitForState(other, SERVICE_RUNNING));
    CloseServiceHandle(other);
    CloseServiceHandle(s);
}

TEST_F(Services, BootStartsAutomaticServicesAndShutdownStopsThem) {
    SC_HANDLE s = Create("TESTSVC", "", SERVICE_AUTO_START);
    CloseServiceHandle(s);
    ASSERT_EQ(machine_.Tool({"shutdown"}).exitCode, 0);
    ASSERT_EQ(machine_.Tool({"boot"}).exitCode, 0);
    SC_HANDLE manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    s = OpenService(manager, "TESTSVC", SERVICE_QUERY_STATUS);
    ASSERT_TRUE(WaitForState(s, SERVICE_RUNNING));
    ASSERT_EQ(machine_.Tool({"shutdown"}).exitCode, 0);
    EXPECT_EQ(Record(),
              (std::vector<std::string>{"main TESTSVC", "control 5", "dispatcher returned"}));
    CloseServiceHandle(s);
    CloseServiceHandle(manager);
    EXPECT_EQ(OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
}

class OrdinaryUserServices : public Services {
protected:
    OrdinaryUserServices() : Services({"--no-admin"}) {}
    void SetUp() override { ASSERT_EQ(machine_.Tool({"boot"}).exitCode, 0); }
};

TEST_F(OrdinaryUserServices, MayOnlyLookAndAsk) {
    EXPECT_EQ(OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SC_HANDLE m = OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CreateService(m, "MINE", "x", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                            SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "TESTSVC.EXE", nullptr,
                            nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The machine's own service is there to look at, not to stop.
    EXPECT_EQ(OpenService(m, "SNMP", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SC_HANDLE s = OpenService(m, "SNMP", SERVICE_QUERY_STATUS);
    ASSERT_NE(s, nullptr) << GetLastError();
    SERVICE_STATUS status{};
    EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseServiceHandle(s);
    CloseServiceHandle(m);
}

TEST(ServicesOnWindows9x, EveryCallIsNotImplemented) {
    for (const char* kind : {"win95", "win98"}) {
        nrvtest::TestMachine machine({"--platform", kind});
        EXPECT_EQ(OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED) << kind;
        SERVICE_TABLE_ENTRY table[] = {{const_cast<LPSTR>("X"), [](DWORD, LPSTR*) {}},
                                       {nullptr, nullptr}};
        EXPECT_FALSE(StartServiceCtrlDispatcher(table));
        EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED) << kind;
        EXPECT_EQ(RegisterServiceCtrlHandler("X", [](DWORD) {}), 0u);
        EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED) << kind;
        SERVICE_STATUS status{SERVICE_WIN32_OWN_PROCESS, SERVICE_RUNNING, 0, 0, 0, 0, 0};
        EXPECT_FALSE(SetServiceStatus(1, &status));
        EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED) << kind;
    }
}

}  // namespace
