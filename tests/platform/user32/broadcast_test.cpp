#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/include/handles.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/machine/desktop_db.h"
#include "platform/user32/windows/broadcast.h"
#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::BackgroundProgram;
using nrvtest::TestMachine;

// `nrvmachine listen` on machine `m`, printing JSON lines.
std::unique_ptr<BackgroundProgram> Listen(const TestMachine& m,
                                          std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {NRVMACHINE_BIN, "--machine", m.Root().string(), "listen",
                                     "--json"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return std::make_unique<BackgroundProgram>(argv);
}

// Waits until the process has its window on the machine selected now; returns it.
HWND WindowOf(const BackgroundProgram& p) {
    HWND found = nullptr;
    nrvtest::WaitUntil([&] {
        for (const auto& w : nrv::desktop::TopLevelWindows())
            if (w.pid == static_cast<DWORD>(p.Pid())) found = w.hwnd;
        return found != nullptr;
    });
    return found;
}

TEST(Broadcast, ReachesEveryProcessOfTheMachineAndNoOther) {
    TestMachine a, b;
    auto a1 = Listen(a), a2 = Listen(a), b1 = Listen(b);
    b.Select();
    ASSERT_TRUE(WindowOf(*b1));
    a.Select();
    ASSERT_TRUE(WindowOf(*a1));
    ASSERT_TRUE(WindowOf(*a2));

    UINT alert = RegisterWindowMessage("HARDWARE ALERT");
    EXPECT_EQ(nrv::BroadcastPost(alert, 1, 0xFFFFFFFF).reached, 2);
    std::string expected = R"({"name":"HARDWARE ALERT","message":)" + std::to_string(alert) +
                           R"(,"wParam":1,"lParam":4294967295})";
    EXPECT_EQ(a1->ReadLine(), expected);
    EXPECT_EQ(a2->ReadLine(), expected);

    // Machine b: its listener's first message is b's own, not a's.
    b.Select();
    UINT other = RegisterWindowMessage("ONLY ON B");
    PostMessage(HWND_BROADCAST, other, 2, 0);
    auto line = b1->ReadLine();
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("ONLY ON B"), std::string::npos) << *line;
}

TEST(Broadcast, ASendToAnotherProcessIsAnsweredAndAHungOneTimesOut) {
    TestMachine m;
    auto listener = Listen(m);
    HWND theirs = WindowOf(*listener);
    ASSERT_TRUE(theirs);
    EXPECT_TRUE(IsWindow(theirs));
    char title[64];
    GetWindowText(theirs, title, sizeof title);
    EXPECT_STREQ(title, "nrvmachine listen");

    UINT ping = RegisterWindowMessage("PING");
    auto outcome = nrv::BroadcastSend(ping, 7, 8);
    EXPECT_EQ(outcome.reached, 1);
    EXPECT_EQ(outcome.timedOut, 0);
    ASSERT_TRUE(listener->ReadLine());  // answered only after it had printed it
    // A message that carries no address works across processes as it does within one.
    EXPECT_EQ(SendMessage(theirs, WM_GETTEXTLENGTH, 0, 0), 17);

    // Stopped, it is a program that does not answer: the send gives up after the time-out.
    setenv("NRV_SEND_TIMEOUT_MS", "200", 1);
    listener->Signal(SIGSTOP);
    outcome = nrv::BroadcastSend(ping, 0, 0);
    EXPECT_EQ(outcome.reached, 0);
    EXPECT_EQ(outcome.timedOut, 1);
    SetLastError(0);
    EXPECT_EQ(SendMessage(theirs, ping, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    unsetenv("NRV_SEND_TIMEOUT_MS");

    // Killed, its windows are gone from the machine.
    listener->Signal(SIGKILL);
    listener->Wait();
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_EQ(nrv::BroadcastSend(ping, 0, 0).reached, 0);
    EXPECT_FALSE(PostMessage(theirs, ping, 0, 0));
}

// Real time the broadcast took, in milliseconds.
template <typename Call>
long long MillisecondsOf(Call call) {
    auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

TEST(Broadcast, HungWindowsCostOneTimeOutTogetherAndNoneOnceKnownUntilTheyAnswerAgain) {
    TestMachine m;
    std::vector<std::unique_ptr<BackgroundProgram>> listeners;
    for (int i = 0; i < 3; ++i) listeners.push_back(Listen(m));
    for (const auto& l : listeners) ASSERT_TRUE(WindowOf(*l));
    for (const auto& l : listeners) l->Signal(SIGSTOP);
    constexpr long long kTimeoutMs = 1500;
    setenv("NRV_SEND_TIMEOUT_MS", std::to_string(kTimeoutMs).c_str(), 1);
    UINT ping = RegisterWindowMessage("PING");

    // Three hung windows are waited for together: one time-out, not three.
    nrv::BroadcastOutcome outcome;
    EXPECT_LT(MillisecondsOf([&] { outcome = nrv::BroadcastSend(ping, 1, 0); }), 2 * kTimeoutMs);
    EXPECT_EQ(outcome.reached, 0);
    EXPECT_EQ(outcome.timedOut, 3);
    // Known as hung now, they are not waited for again.
    EXPECT_LT(MillisecondsOf([&] { outcome = nrv::BroadcastSend(ping, 2, 0); }), kTimeoutMs);
    EXPECT_EQ(outcome.timedOut, 3);
    HWND first = WindowOf(*listeners[0]);
    SetLastError(0);
    EXPECT_LT(MillisecondsOf([&] { EXPECT_EQ(SendMessage(first, ping, 3, 0), 0); }), kTimeoutMs);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));

    // Pumping again, each answers the probe it was sent and is waited for as before.
    for (const auto& l : listeners) l->Signal(SIGCONT);
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return nrv::BroadcastSend(ping, 4, 0).reached == 3; },
                                   std::chrono::seconds(30)));
    unsetenv("NRV_SEND_TIMEOUT_MS");
}

// Threads of this process now, as the host counts them.
int ThreadsNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
}

// Hung state belongs to the receiving thread: a program whose one thread has many windows and
// pumps none is waited for once, from one sender, not from a thread for each window (which is
// what crashed a broadcast to 20,000 of them).
TEST(Broadcast, AThreadWithManyHungWindowsCostsOneTimeOutAndOneSender) {
    TestMachine m;
    std::vector<std::unique_ptr<BackgroundProgram>> programs;
    for (int i = 0; i < 2; ++i) {
        programs.push_back(std::make_unique<BackgroundProgram>(
            std::vector<std::string>{NRVMACHINE_BIN, "--machine", m.Root().string(), "run",
                                     "TESTPROG.EXE", "windows", "40", "sleep"}));
        ASSERT_EQ(programs.back()->ReadLine(), "windows");
    }
    constexpr long long kTimeoutMs = 1000;
    setenv("NRV_SEND_TIMEOUT_MS", std::to_string(kTimeoutMs).c_str(), 1);
    const int before = ThreadsNow();
    std::atomic<bool> done{false};
    std::atomic<int> most{before};
    std::thread counting([&] {
        while (!done) most = std::max(most.load(), ThreadsNow());
    });
    nrv::BroadcastOutcome outcome;
    EXPECT_LT(
        MillisecondsOf([&] { outcome = nrv::BroadcastSend(RegisterWindowMessage("PING"), 0, 0); }),
        2 * kTimeoutMs);
    done = true;
    counting.join();
    EXPECT_EQ(outcome.reached, 0);
    EXPECT_EQ(outcome.timedOut, 80);
    // The counting thread, the endpoint's receiver and one sender for each program, and a few
    // more the host's tools may add (the thread sanitizer's own): nothing like one a window.
    EXPECT_LT(most - before, 10);
    unsetenv("NRV_SEND_TIMEOUT_MS");
    programs.clear();  // before the machine's shut-down would ask their windows again
}

// The shut-down asks every window at once: hung ones cost one time-out in all.
TEST(Broadcast, TheShutdownAsksHungWindowsTogether) {
    TestMachine m;
    std::vector<std::unique_ptr<BackgroundProgram>> listeners;
    for (int i = 0; i < 5; ++i) listeners.push_back(Listen(m));
    for (const auto& l : listeners) ASSERT_TRUE(WindowOf(*l));
    for (const auto& l : listeners) l->Signal(SIGSTOP);
    constexpr long long kTimeoutMs = 1000;
    setenv("NRV_SEND_TIMEOUT_MS", std::to_string(kTimeoutMs).c_str(), 1);
    nrvtest::CommandResult shutdown;
    EXPECT_LT(MillisecondsOf([&] { shutdown = m.Tool({"shutdown"}); }), 4 * kTimeoutMs);
    EXPECT_EQ(shutdown.exitCode, 0) << shutdown.err;
    unsetenv("NRV_SEND_TIMEOUT_MS");
    for (const auto& l : listeners) l->Signal(SIGCONT);
}

TEST(Broadcast, TheSessionEndReachesEveryWindowBeforeTheMachineShutsDown) {
    TestMachine m;
    auto listener = Listen(m);
    ASSERT_TRUE(WindowOf(*listener));
    auto shutdown = m.Tool({"shutdown"});
    EXPECT_EQ(shutdown.exitCode, 0) << shutdown.err;
    EXPECT_EQ(listener->Wait(), 0);  // it ends with the session, as it was told
}

}  // namespace
