// A monitor window for agent tests: a fresh machine whose virtual clock stands still (so no poll
// timer fires by itself), the platform version read, a fake hardware library and the alert
// channels captured. The window is made last and destroyed first.
#pragma once

#include <string>
#include <vector>

#include "agent/monitor/main_frame.h"
#include "tests/agent/alert_capture.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/support/test_machine.h"

namespace nrvtest {

class MonitorWindowSetup {
public:
    // `initArgs` go to `nrvmachine init` ({"--platform", "win95"}).
    explicit MonitorWindowSetup(const std::vector<std::string>& initArgs = {});
    ~MonitorWindowSetup();
    MonitorWindowSetup(const MonitorWindowSetup&) = delete;
    MonitorWindowSetup& operator=(const MonitorWindowSetup&) = delete;

    TestMachine machine;
    FakeHardwareInterface hw;
    AlertCapture capture;
    CMainFrame* frame = nullptr;  // deletes itself with its window
};

}  // namespace nrvtest
