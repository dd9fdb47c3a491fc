#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/include/handles.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/machine/desktop_db.h"
#include "platform/user32/broadcast.h"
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

TEST(Broadcast, TheSessionEndReachesEveryWindowBeforeTheMachineShutsDown) {
    TestMachine m;
    auto listener = Listen(m);
    ASSERT_TRUE(WindowOf(*listener));
    auto shutdown = m.Tool({"shutdown"});
    EXPECT_EQ(shutdown.exitCode, 0) << shutdown.err;
    EXPECT_EQ(listener->Wait(), 0);  // it ends with the session, as it was told
}

}  // namespace
