#include "tests/agent/monitor_window_fixture.h"

#include "agent/app/process_values.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/probes/platform_checks.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/machine/machine_clock.h"

namespace nrvtest {
namespace {

constexpr std::int64_t kClockStart = 978307200LL * 1000000;  // 2001-01-01 00:00 UTC

}  // namespace

MonitorWindowSetup::MonitorWindowSetup(const std::vector<std::string>& initArgs)
    : machine(initArgs) {
    // What a new process would not know yet.
    ResetPlatformChecks();
    CHardwareProbe::ResetCache();
    nrv::MakeMachineClockVirtual(kClockStart);
    g_osVersion = {};
    g_osVersion.dwOSVersionInfoSize = sizeof g_osVersion;
    GetVersionEx(&g_osVersion);
    frame = new CMainFrame;
    g_monitorWindow = frame;
}

MonitorWindowSetup::~MonitorWindowSetup() {
    g_monitorWindow = nullptr;
    DestroyWindow(frame->m_hWnd);
    // A quit request left by the test must not end the next test's loop.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace nrvtest
