#include <gtest/gtest.h>

#include <atomic>

#include "platform/include/threads.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace {

std::atomic<bool> g_release{false};

DWORD WINAPI Returns(LPVOID p) {
    static_cast<std::atomic<DWORD>*>(p)->store(GetCurrentThreadId());
    while (!g_release) std::this_thread::yield();
    return 42;
}

DWORD WINAPI Exits(LPVOID) {
    ExitThread(7);
}

TEST(Threads, AThreadIsAHandleToWaitOnAndKeepsItsExitCode) {
    nrvtest::TestMachine m;
    g_release = false;
    std::atomic<DWORD> seenId{0};  // the test reads it while the thread may write it
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, Returns, &seenId, 0, &id);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return seenId != 0; }));
    EXPECT_EQ(seenId.load(), id);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    g_release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(thread));

    thread = CreateThread(nullptr, 0, Exits, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);

    EXPECT_FALSE(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Threads, AWaitWithATimeOutEndsWhenTheMachineClockPassesIt) {
    nrvtest::TestMachine m;
    nrv::MakeMachineClockVirtual(1'000'000'000'000'000);
    g_release = false;
    std::atomic<DWORD> seen{0};
    HANDLE thread = CreateThread(nullptr, 0, Returns, &seen, 0, nullptr);
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForSingleObject(thread, 2000); });
    // Whenever the waiter began, the clock passes its deadline: real time alone never does.
    EXPECT_TRUE(nrvtest::WaitUntil([&] {
        nrv::AdvanceVirtualMicros(100'000);
        return result != 0xDEAD;
    }));
    EXPECT_EQ(result.load(), static_cast<DWORD>(WAIT_TIMEOUT));
    waiter.join();
    g_release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

}  // namespace
