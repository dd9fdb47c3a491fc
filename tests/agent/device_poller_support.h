// Answers and steps for the device poller tests: hardware records built field by field, and a
// source driven through a sequence of polls, each with the alerts it must raise.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/main_frame.h"
#include "tests/agent/alert_capture.h"
#include "tests/agent/monitor_window_fixture.h"

namespace nrvtest {

std::vector<BYTE> IndexInput(DWORD index);  // a 32-bit index
std::vector<BYTE> IdeRecord(DWORD status, DWORD letters, DWORD present = 1, DWORD monitored = 1);
std::vector<BYTE> ScsiRecord(BYTE status, DWORD letters);
// Condition bytes by record offset (467..472).
std::vector<BYTE> MonitorRecord(const std::map<std::size_t, BYTE>& conditions,
                                DWORD present = 1);

// One poll: what the library answers for the item, and the alerts that must follow.
struct PollStep {
    DWORD result;
    std::vector<BYTE> output;
    std::vector<RaisedAlert> alerts;
};

// A source whose items each answer one request.
struct SourceCase {
    const char* what;
    void (CMainFrame::*reset)();
    void (CMainFrame::*poll)();
    NhciRequest request;
    std::vector<BYTE> input;  // the item's input
    std::vector<PollStep> steps;
};

// Resets the source, makes every other item of its request answer "no such item", then runs
// the steps, checking each poll's alerts.
void RunSourceCase(MonitorWindowSetup& w, const SourceCase& c);

}  // namespace nrvtest
