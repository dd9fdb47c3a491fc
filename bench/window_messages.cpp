// How fast messages move: within a thread, between threads, and between processes.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/include/threads.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/machine/desktop_db.h"
#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace {

const char* Class() {
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "BenchWindow";
        RegisterClass(&wc);
        return "BenchWindow";
    }();
    return name;
}

HWND MakeWindow() {
    return CreateWindowEx(0, Class(), "bench", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

void PostAndDispatch(benchmark::State& state) {
    nrvtest::TestMachine m;
    HWND w = MakeWindow();
    MSG msg;
    for (auto _ : state) {
        PostMessage(w, WM_USER, 1, 2);
        GetMessage(&msg, nullptr, 0, 0);
        DispatchMessage(&msg);
    }
    DestroyWindow(w);
}
BENCHMARK(PostAndDispatch);

void SendToAnotherThread(benchmark::State& state) {
    nrvtest::TestMachine m;
    std::atomic<HWND> w{nullptr};
    std::atomic<DWORD> tid{0};
    std::thread loop([&] {
        w = MakeWindow();
        tid = GetCurrentThreadId();
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
        DestroyWindow(w);
    });
    while (!tid) std::this_thread::yield();
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(w, WM_GETTEXTLENGTH, 0, 0));
    PostThreadMessage(tid, WM_QUIT, 0, 0);
    loop.join();
}
BENCHMARK(SendToAnotherThread);

void SendToAnotherProcess(benchmark::State& state) {
    nrvtest::TestMachine m;
    nrvtest::BackgroundProgram listener({NRVMACHINE_BIN, "--machine", m.Root().string(), "listen"});
    HWND theirs = nullptr;
    nrvtest::WaitUntil([&] {
        for (const auto& t : nrv::desktop::TopLevelWindows())
            if (t.pid == static_cast<DWORD>(listener.Pid())) theirs = t.hwnd;
        return theirs != nullptr;
    });
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(theirs, WM_GETTEXTLENGTH, 0, 0));
}
BENCHMARK(SendToAnotherProcess);

// The floor of a send to another process: one datagram there and one back, to a process that
// only echoes.
void DatagramRoundTrip(benchmark::State& state) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    pid_t echo = fork();
    if (echo == 0) {
        char wire[128];
        for (;;) {
            ssize_t n = recv(pair[1], wire, sizeof wire, 0);
            if (n <= 0 || send(pair[1], wire, static_cast<std::size_t>(n), 0) != n) _exit(0);
        }
    }
    char wire[128] = {};
    for (auto _ : state) {
        send(pair[0], wire, sizeof wire, 0);
        benchmark::DoNotOptimize(recv(pair[0], wire, sizeof wire, 0));
    }
    close(pair[0]);
    close(pair[1]);
    kill(echo, SIGKILL);
    waitpid(echo, nullptr, 0);
}
BENCHMARK(DatagramRoundTrip);

void RegisterKnownMessage(benchmark::State& state) {
    nrvtest::TestMachine m;
    for (auto _ : state) benchmark::DoNotOptimize(RegisterWindowMessage("NRVALERT ALERT"));
}
BENCHMARK(RegisterKnownMessage);

void CreateAndDestroyTopLevelWindow(benchmark::State& state) {
    nrvtest::TestMachine m;
    for (auto _ : state) DestroyWindow(MakeWindow());
}
BENCHMARK(CreateAndDestroyTopLevelWindow);

}  // namespace

BENCHMARK_MAIN();
