// The tray thread's idle cycle: a look at its stop event that finds it unsignalled, then the
// re-add of an icon that is there already. Both are answered from what the process saw last while
// nothing on the machine changed; with the area or the objects changing in between, each is a
// database read again.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/include/handles.h"
#include "platform/include/shell_notify_icon.h"
#include "platform/include/sync_objects.h"
#include "platform/include/user_windows.h"
#include "tests/support/test_machine.h"

namespace {

void BM_TrayReAddCycle(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    nrvtest::TestMachine m;
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "BenchTrayOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindow("BenchTrayOwner", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
    NOTIFYICONDATA data = {};
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    data.hWnd = owner;
    data.uID = 128;
    data.uFlags = NIF_TIP;
    std::strcpy(data.szTip, "bench");
    Shell_NotifyIcon(NIM_ADD, &data);
    HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, "bench tray stop");
    HANDLE other = CreateEvent(nullptr, TRUE, FALSE, "bench other");
    for (auto _ : state) {
        if (changing) SetEvent(other);  // some other object of the machine moves
        benchmark::DoNotOptimize(WaitForSingleObject(stop, 0));
        benchmark::DoNotOptimize(Shell_NotifyIcon(NIM_ADD, &data));
    }
    state.SetLabel(changing ? "machine changing" : "machine quiet");
    CloseHandle(other);
    CloseHandle(stop);
    Shell_NotifyIcon(NIM_DELETE, &data);
    DestroyWindow(owner);
}
BENCHMARK(BM_TrayReAddCycle)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
