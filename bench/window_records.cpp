// What a window costs the process after it ends: a thread that leaves its painted 640 x 480
// window open, against one that destroys it first. The counter is the heap the process holds
// more after the threads than before, per thread (malloc's own count, in kB).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <thread>

#include "platform/include/user_windows.h"
#include "platform/include/winuser_draw.h"
#include "tests/support/test_machine.h"

namespace {

const char* Class() {
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "BenchRecordWindow";
        RegisterClass(&wc);
        return "BenchRecordWindow";
    }();
    return name;
}

void PaintedWindowOnAThread(bool destroyFirst) {
    std::thread([&] {
        HWND w =
            CreateWindowEx(0, Class(), "painted", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(w, SW_SHOW);
        UpdateWindow(w);
        if (destroyFirst) DestroyWindow(w);
    }).join();
}

// Bytes in use on the heap, those of blocks mapped on their own (a surface's pixels) included.
double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

void ThreadEndsWithItsWindow(benchmark::State& state) {
    nrvtest::TestMachine m;
    const bool destroyFirst = state.range(0) != 0;
    PaintedWindowOnAThread(destroyFirst);  // what the process makes once stays out of the count
    const double before = HeapInUse();
    std::size_t threads = 0;
    for (auto _ : state) {
        PaintedWindowOnAThread(destroyFirst);
        ++threads;
    }
    state.counters["heap_kB_per_thread"] =
        (HeapInUse() - before) / 1024.0 / static_cast<double>(threads);
}
BENCHMARK(ThreadEndsWithItsWindow)->Arg(0)->Arg(1)->ArgName("destroyed")->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
