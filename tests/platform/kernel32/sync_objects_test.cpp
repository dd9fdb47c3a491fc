#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <deque>
#include <future>
#include <thread>

#include "platform/include/handles.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/nrv/security_descriptors.h"
#include "platform/include/sync_objects.h"
#include "platform/kernel32/machine_programs.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_program.h"

namespace {

constexpr DWORD kPatience = 20000;  // machine ms a test waits for another process at most

// A machine with the test program installed and the children a test started, ended at the end.
class SyncObjects : public ::testing::Test {
protected:
    explicit SyncObjects(const std::vector<std::string>& initArgs = {}) : machine_(initArgs) {
        nrvtest::InstallTestProgram(nrv::Machine::Current().Settings().systemDirectory +
                                    "\\TESTPROG.EXE");
    }
    ~SyncObjects() override {
        for (auto& pi : children_) nrvtest::EndTestProgram(pi);
    }

    PROCESS_INFORMATION& Start(const std::string& steps) {
        children_.emplace_back();
        EXPECT_TRUE(nrvtest::StartTestProgram(steps, children_.back())) << GetLastError();
        return children_.back();
    }
    // Starts the program with STEPS and waits until it has done them (it then sleeps).
    PROCESS_INFORMATION& StartReady(const std::string& steps) {
        std::string name = "test ready " + std::to_string(++readyCount_);
        HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, name.c_str());
        auto& pi = Start(steps + " set-event \"" + name + "\" sleep");
        EXPECT_EQ(WaitForSingleObject(ready, kPatience), WAIT_OBJECT_0);
        CloseHandle(ready);
        return pi;
    }
    static DWORD ExitCode(const PROCESS_INFORMATION& pi) {
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        return code;
    }

    nrvtest::TestMachine machine_;
    std::deque<PROCESS_INFORMATION> children_;  // a deque: references to it stay valid
    int readyCount_ = 0;
};

TEST_F(SyncObjects, EventNamesAreMachineWideAndGoWithTheirLastHolder) {
    auto& holder = StartReady("create-event \"EVENT: NRVALERT IS ALREADY RUNNING\"");
    HANDLE h = CreateEvent(nullptr, FALSE, FALSE, "EVENT: NRVALERT IS ALREADY RUNNING");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(CreateMutex(nullptr, FALSE, "EVENT: NRVALERT IS ALREADY RUNNING"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // A killed holder leaves nothing behind: the next start is a first start.
    kill(static_cast<pid_t>(holder.dwProcessId), SIGKILL);
    ASSERT_EQ(WaitForSingleObject(holder.hProcess, kPatience), WAIT_OBJECT_0);
    SetLastError(12345);
    h = CreateEvent(nullptr, FALSE, FALSE, "EVENT: NRVALERT IS ALREADY RUNNING");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(h);
    EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "EVENT: NRVALERT IS ALREADY RUNNING"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SyncObjects, WaiterInAnotherProcessWakesWhenTheEventIsSetOrPulsed) {
    struct Case {
        const char* name;
        BOOL (*signal)(HANDLE);
        DWORD stateAfter;
    } cases[] = {{"set", SetEvent, WAIT_OBJECT_0}, {"pulse", PulseEvent, WAIT_TIMEOUT}};
    for (const auto& c : cases) {
        std::string name = std::string("NrvOnDeviceChangeEventName ") + c.name;
        HANDLE e = CreateEvent(nullptr, TRUE, FALSE, name.c_str());
        auto& waiter = Start("wait-event \"" + name + "\" 60000");
        // A pulse reaches only a waiter already waiting: pulse until it has.
        bool woke = false;
        for (int i = 0; i < 2000 && !woke; ++i) {
            ASSERT_TRUE(c.signal(e));
            woke = WaitForSingleObject(waiter.hProcess, 10) == WAIT_OBJECT_0;
        }
        ASSERT_TRUE(woke) << c.name;
        EXPECT_EQ(ExitCode(waiter), 0u) << c.name;
        EXPECT_EQ(WaitForSingleObject(e, 0), c.stateAfter) << c.name;
        CloseHandle(e);
    }
    // And the other way round: this process waits, another sets.
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, "set by a child");
    Start("set-event \"set by a child\"");
    EXPECT_EQ(WaitForSingleObject(e, kPatience), WAIT_OBJECT_0);
    CloseHandle(e);
}

TEST_F(SyncObjects, AnEventPolledWithATimeOutSeesEverySignalOfAnotherProcess) {
    // A thread that looks at a stop event again and again: each look after the first may rely on
    // what it saw before only while nothing on the machine has changed since.
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, "polled stop");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) ASSERT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << round;
        auto& setter = Start("set-event \"polled stop\"");
        ASSERT_EQ(WaitForSingleObject(setter.hProcess, kPatience), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0) << round;
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << round;  // the signal was taken
    }
    CloseHandle(e);
}

// A process that opens a named event again and again (the agent setting the SNMP agent's trap
// event at each alert) keeps its last handle when it closes it, and opens the event again from
// it; the event still goes with the last handle open anywhere, whether its holder dies or the
// kept handle is all that is left when another process looks the name up.
TEST_F(SyncObjects, AnEventOpenedAgainAndAgainStillGoesWithItsLastHolder) {
    auto& holder = StartReady("create-event \"trap pending\"");
    for (int i = 0; i < 3; ++i) {
        HANDLE h = OpenEvent(EVENT_MODIFY_STATE, FALSE, "trap pending");
        ASSERT_NE(h, nullptr) << i;
        EXPECT_TRUE(SetEvent(h));
        EXPECT_TRUE(CloseHandle(h));
    }
    auto& waiter = Start("wait-event \"trap pending\" 60000");
    ASSERT_EQ(WaitForSingleObject(waiter.hProcess, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(waiter), 0u);  // it took the signal set through the handle opened again
    HANDLE h = OpenEvent(EVENT_MODIFY_STATE, FALSE, "trap pending");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(SetEvent(h));
    EXPECT_TRUE(CloseHandle(h));

    kill(static_cast<pid_t>(holder.dwProcessId), SIGKILL);
    ASSERT_EQ(WaitForSingleObject(holder.hProcess, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(OpenEvent(EVENT_MODIFY_STATE, FALSE, "trap pending"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    h = CreateEvent(nullptr, FALSE, FALSE, "trap pending");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);  // a new event, not the old one's signal
    EXPECT_TRUE(SetEvent(h));
    EXPECT_TRUE(CloseHandle(h));  // kept, and nothing else holds it

    // Another process that looks for it finds none, and so does this one afterwards.
    auto& opener = Start("wait-event \"trap pending\" 0");
    ASSERT_EQ(WaitForSingleObject(opener.hProcess, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(opener), 100u);  // "cannot open event"
    EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "trap pending"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SyncObjects, AutoResetEventReleasesOneWaiterPerSignal) {
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, "one at a time");
    PROCESS_INFORMATION* waiters[] = {&Start("wait-event \"one at a time\" 60000"),
                                      &Start("wait-event \"one at a time\" 60000")};
    ASSERT_TRUE(SetEvent(e));
    int first = -1;
    for (int i = 0; i < 2000 && first < 0; ++i)
        for (int k = 0; k < 2 && first < 0; ++k)
            if (WaitForSingleObject(waiters[k]->hProcess, 5) == WAIT_OBJECT_0) first = k;
    ASSERT_GE(first, 0);
    PROCESS_INFORMATION& other = *waiters[1 - first];
    // The signal was consumed: the other waiter keeps waiting and the event is reset.
    EXPECT_EQ(WaitForSingleObject(other.hProcess, 300), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(other.hProcess, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(other), 0u);
    CloseHandle(e);
}

TEST_F(SyncObjects, EventStatesInOneProcess) {
    HANDLE manual = CreateEvent(nullptr, TRUE, TRUE, "manual");
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(PulseEvent(manual));  // no one waits: nothing stays signalled
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    HANDLE autoReset = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE other = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));  // unnamed ones never meet
    EXPECT_TRUE(SetEvent(autoReset));
    EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // A pulse wakes a thread that waits.
    auto waiter =
        std::async(std::launch::async, [&] { return WaitForSingleObject(other, INFINITE); });
    while (waiter.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        PulseEvent(other);
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);

    // Rights are those the handle was opened with; the last handle takes the name along.
    HANDLE syncOnly = OpenEvent(SYNCHRONIZE, FALSE, "manual");
    ASSERT_NE(syncOnly, nullptr);
    EXPECT_FALSE(SetEvent(syncOnly));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE modifyOnly = OpenEvent(EVENT_MODIFY_STATE, FALSE, "manual");
    EXPECT_EQ(WaitForSingleObject(modifyOnly, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    for (HANDLE h : {manual, syncOnly, modifyOnly}) EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "manual"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    CloseHandle(autoReset);
    EXPECT_FALSE(SetEvent(autoReset));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(other);
}

TEST_F(SyncObjects, TimedWaitsRunOnTheMachineClock) {
    nrv::MakeMachineClockVirtual(1'000'000'000'000);
    for (const char* name : {static_cast<const char*>(nullptr), "timed"}) {
        SCOPED_TRACE(name ? name : "unnamed");
        HANDLE e = CreateEvent(nullptr, TRUE, FALSE, name);
        auto waiter = std::async(std::launch::async, [&] { return WaitForSingleObject(e, 1000); });
        // Real time passing does not end it: the machine's second has not passed.
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        nrv::AdvanceVirtualMicros(999'000);
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        nrv::AdvanceVirtualMicros(1'000);
        EXPECT_EQ(waiter.get(), static_cast<DWORD>(WAIT_TIMEOUT));
        // An infinite wait sleeps through clock moves until the event is set.
        waiter = std::async(std::launch::async, [&] { return WaitForSingleObject(e, INFINITE); });
        nrv::AdvanceVirtualMicros(5'000'000);
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
        EXPECT_TRUE(SetEvent(e));
        EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
        CloseHandle(e);
    }
}

TEST_F(SyncObjects, MutexOwnershipRecursionAndAbandonment) {
    for (const char* name : {static_cast<const char*>(nullptr), "ASDM32Mutex"}) {
        SCOPED_TRACE(name ? name : "unnamed");
        HANDLE m = CreateMutex(nullptr, TRUE, name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // the owner enters again
        auto onOtherThread = [&](auto f) { return std::async(std::launch::async, f).get(); };
        EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(m, 0); }),
                  static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(onOtherThread([&] { return ReleaseMutex(m) ? 0u : GetLastError(); }),
                  static_cast<DWORD>(ERROR_NOT_OWNER));
        // A waiter on another thread sleeps until the last release.
        auto waiter = std::async(std::launch::async, [&] {
            DWORD r = WaitForSingleObject(m, INFINITE);
            ReleaseMutex(m);
            return r;
        });
        EXPECT_TRUE(ReleaseMutex(m));
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
        EXPECT_TRUE(ReleaseMutex(m));
        EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
        EXPECT_FALSE(ReleaseMutex(m));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
        // A thread that ends owning it abandons it to the next taker, also one that waits.
        EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(m, 0); }), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
        EXPECT_TRUE(ReleaseMutex(m));
        std::promise<void> taken, end;
        std::thread holder([&] {
            WaitForSingleObject(m, 0);
            taken.set_value();
            end.get_future().wait();
        });
        taken.get_future().wait();
        waiter = std::async(std::launch::async, [&] {
            DWORD r = WaitForSingleObject(m, INFINITE);
            ReleaseMutex(m);
            return r;
        });
        end.set_value();
        holder.join();
        EXPECT_EQ(waiter.get(), WAIT_ABANDONED);
        CloseHandle(m);
    }

    // So does a process that is killed owning it.
    auto& owner = StartReady("create-mutex Owned");
    HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, "Owned");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    kill(static_cast<pid_t>(owner.dwProcessId), SIGKILL);
    EXPECT_EQ(WaitForSingleObject(h, kPatience), WAIT_ABANDONED);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
}

TEST(MutexRights, RestrictedMutexOpensWithFullAccessOnlyForAdministrators) {
    struct Case {
        std::vector<std::string> initArgs;
        bool opens;
    } cases[] = {
        {{}, true},
        {{"--no-admin"}, false},
        {{"--platform", "win95", "--no-admin"}, true},  // no security on Windows 95/98
    };
    for (const auto& c : cases) {
        nrvtest::TestMachine m(c.initArgs);
        SECURITY_DESCRIPTOR sd;
        ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
        ASSERT_TRUE(nrv::RestrictToAdministrators(&sd, SYNCHRONIZE));
        SECURITY_ATTRIBUTES sa = {sizeof sa, &sd, FALSE};
        HANDLE created = CreateMutex(&sa, FALSE, "Restricted");
        ASSERT_NE(created, nullptr);
        HANDLE opened = OpenMutex(MUTEX_ALL_ACCESS, TRUE, "Restricted");
        EXPECT_EQ(opened != nullptr, c.opens) << m.Root();
        if (opened) {
            CloseHandle(opened);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
        CloseHandle(created);
    }
    nrvtest::TestMachine m;
    SECURITY_DESCRIPTOR blank = {};
    SECURITY_ATTRIBUTES sa = {sizeof sa, &blank, FALSE};
    EXPECT_EQ(CreateMutex(&sa, FALSE, "x"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
}

class OrdinaryUser : public SyncObjects {
protected:
    OrdinaryUser() : SyncObjects({"--no-admin"}) {}
};

TEST_F(OrdinaryUser, SeesWhoCreatedAMutexAndMayNotTakeAnAdministratorsOne) {
    // A service (LocalSystem) makes the administrators' mutex.
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, "service ready");
    nrv::ProgramLaunch launch;
    launch.imagePath = nrv::Machine::Current().Settings().systemDirectory + "\\TESTPROG.EXE";
    launch.commandLine =
        "TESTPROG create-admin-mutex IsAdminMutex set-event \"service ready\" sleep";
    launch.asLocalSystem = true;
    nrv::ProcessKey service;
    ASSERT_EQ(nrv::StartMachineProgram(launch, service), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(WaitForSingleObject(ready, kPatience), WAIT_OBJECT_0);

    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, "IsAdminMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(CreateMutex(nullptr, FALSE, "IsAdminMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE waitOnly = OpenMutex(SYNCHRONIZE, FALSE, "IsAdminMutex");
    ASSERT_NE(waitOnly, nullptr);
    nrv::Identity creator;
    ASSERT_TRUE(nrv::GetKernelObjectCreator(waitOnly, &creator));
    EXPECT_EQ(creator.user, "SYSTEM");
    EXPECT_TRUE(creator.localSystem);

    // A mutex an ordinary user made opens fully, and tells who made it.
    HANDLE planted = CreateMutex(nullptr, FALSE, "Planted");
    HANDLE full = OpenMutex(MUTEX_ALL_ACCESS, FALSE, "Planted");
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(nrv::GetKernelObjectCreator(full, &creator));
    EXPECT_EQ(creator.user, "operador");
    EXPECT_FALSE(creator.admin);
    EXPECT_FALSE(creator.localSystem);
    for (HANDLE h : {ready, waitOnly, planted, full}) CloseHandle(h);

    kill(service.pid, SIGKILL);
    waitpid(service.pid, nullptr, 0);
}

}  // namespace
