#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/include/machine_time.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/threads.h"
#include "platform/include/user_timers.h"
#include "platform/machine/machine_clock.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::TestWindow;
using nrvtest::WindowLog;

constexpr std::int64_t kStart = 1'000'000'000'000'000;  // 2001-09-09, in microseconds

class Timers : public ::testing::Test {
protected:
    void SetUp() override {
        WindowLog::Instance().Clear();
        nrv::MakeMachineClockVirtual(kStart);
        fired.clear();
    }
    void TearDown() override { WindowLog::Instance().Clear(); }

    static void CALLBACK Record(HWND, UINT message, UINT_PTR id, DWORD time) {
        EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
        fired.push_back({id, time});
    }
    static inline std::vector<std::pair<UINT_PTR, DWORD>> fired;
    nrvtest::TestMachine machine;
};

TEST_F(Timers, ThreadTimersGetTheSystemsIdentifiersAndFireAtTheirPeriods) {
    // As the monitor window arms its poll timers on NT: no window, small identifiers asked for.
    UINT_PTR t2 = SetTimer(nullptr, 2, 60000, Record);
    UINT_PTR t1 = SetTimer(nullptr, 1, 180000, Record);
    UINT_PTR t10 = SetTimer(nullptr, 10, 120000, Record);
    for (UINT_PTR id : {t2, t1, t10}) {
        EXPECT_NE(id, 0u);
        EXPECT_GT(id, 11u);
    }
    EXPECT_NE(t2, t1);
    EXPECT_NE(t1, t10);

    nrv::AdvanceClock(360000);
    std::vector<UINT_PTR> order;
    for (const auto& f : fired) order.push_back(f.first);
    ASSERT_EQ(fired.size(), 11u);
    // 60 s: t2; 120 s: t2, t10; 180 s: t2, t1; 240 s: t2, t10; 300 s: t2; 360 s: t2, t1, t10.
    EXPECT_EQ(order, (std::vector<UINT_PTR>{t2, t2, t10, t2, t1, t2, t10, t2, t2, t1, t10}));
    EXPECT_EQ(fired.back().second, 360000u);  // the tick count at the last tick

    // Re-arming an existing identifier replaces that timer, with its new period.
    EXPECT_EQ(SetTimer(nullptr, t1, 60000, Record), t1);
    fired.clear();
    nrv::AdvanceClock(60000);
    EXPECT_EQ(fired.size(), 2u);  // t2 and the re-armed t1
    EXPECT_TRUE(KillTimer(nullptr, t1));
    EXPECT_FALSE(KillTimer(nullptr, t1));
    KillTimer(nullptr, t2);
    KillTimer(nullptr, t10);
    fired.clear();
    nrv::AdvanceClock(600000);
    EXPECT_TRUE(fired.empty());

    // A loop that comes late by several periods gets one tick, and the next a period later.
    UINT_PTR late = SetTimer(nullptr, 0, 1000, Record);
    nrv::AdvanceVirtualMicros(5'500'000);
    nrv::PumpMessages();
    EXPECT_EQ(fired.size(), 1u);
    nrv::AdvanceClock(999);
    EXPECT_EQ(fired.size(), 1u);
    nrv::AdvanceClock(1);
    EXPECT_EQ(fired.size(), 2u);
    KillTimer(nullptr, late);
}

TEST_F(Timers, WindowTimersKeepTheirIdentifierAndArriveAsWmTimer) {
    TestWindow w;
    EXPECT_EQ(SetTimer(w.hwnd(), 20, 1000, nullptr), 20u);
    EXPECT_EQ(SetTimer(w.hwnd(), 20, 500, nullptr), 20u);  // replaces: one timer, the new period
    EXPECT_EQ(SetTimer(w.hwnd(), 100, 500, nullptr), 100u);
    nrv::AdvanceClock(2000);
    auto ticks = WindowLog::Instance().Of(WM_TIMER);
    ASSERT_EQ(ticks.size(), 8u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].wParam, i % 2 == 0 ? 20u : 100u);
    // A destroyed window's timers go with it.
    DestroyWindow(w.hwnd());
    EXPECT_FALSE(KillTimer(w.hwnd(), 100));
    EXPECT_EQ(SetTimer(w.hwnd(), 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Timers, TheTickCountWrapsUnderRunningTimers) {
    nrv::SetTickOffset(0xFFFFFFFFu - 1499);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu - 1499);
    DWORD start = GetTickCount();
    SetTimer(nullptr, 0, 1000, Record);
    nrv::AdvanceClock(3000);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[1].second, 500u);          // past the wrap
    EXPECT_EQ(GetTickCount() - start, 3000u);  // unsigned differences survive it
}

TEST_F(Timers, AWaitingLoopWakesWhenAnotherThreadOrProcessMovesTheClock) {
    std::atomic<int> ticks{0};
    std::atomic<DWORD> loopThread{0};
    std::thread loop([&] {
        HWND w = CreateWindowEx(0, WindowLog::ClassName(), "loop", 0, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
        SetTimer(w, 1, 60000, nullptr);
        loopThread = GetCurrentThreadId();
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_TIMER) ++ticks;
            DispatchMessage(&msg);
        }
        DestroyWindow(w);
    });
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return loopThread != 0; }));
    // Nobody tells the loop: it notices the shared clock move, as when another process moves it.
    nrv::AdvanceVirtualMicros(59'000'000);
    nrv::AdvanceVirtualMicros(1'000'000);
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return ticks == 1; }));
    nrv::AdvanceVirtualMicros(120'000'000);
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return ticks == 2; }));
    PostThreadMessage(loopThread, WM_QUIT, 0, 0);
    loop.join();
}

}  // namespace
