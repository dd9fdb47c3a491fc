// What the alert channels receive, seen from inside the test process: an in-process NRVAGENT.DLL
// and NRVDMIEV.DLL that record their calls and a top-level window that records the broadcasts.
// Pollers are checked by the RaiseAlert calls they should make, turned into what the channels
// then receive.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrvtest {

// One RaiseAlert, by its arguments.
struct RaisedAlert {
    DWORD type;
    DWORD channels;
    DWORD_PTR locator;
    DWORD_PTR snmpValue;
    DWORD subKind;
    DWORD extra;
};

// `sent`: the synchronous channels in the order they were served ("local" with the detail that
// "NRVALERT ALERT" points at, "snmp", "eventlog" when the capture watches it, "dmi"); `posted`:
// the "HARDWARE ALERT" broadcasts.
struct ChannelLog {
    std::vector<std::string> sent;
    std::vector<std::string> posted;
    bool operator==(const ChannelLog&) const = default;
};
void PrintTo(const ChannelLog& log, std::ostream* out);

// What the channels receive when these alerts are raised on Windows NT; with `eventLog`, the
// event log entries too (by their identifiers: the entries' texts are the event log's tests').
ChannelLog ExpectedChannels(const std::vector<RaisedAlert>& alerts, bool eventLog = false);

// Register it before the monitor window is made, which loads NRVDMIEV.DLL. One at a time. A
// notice that reaches NRVAGENT.DLL while it is not loaded, or a DMI event that comes while it
// still is, fails the running test.
class AlertCapture {
public:
    AlertCapture();
    ~AlertCapture();
    AlertCapture(const AlertCapture&) = delete;
    AlertCapture& operator=(const AlertCapture&) = delete;

    // Delivers the broadcasts posted so far, then hands over and forgets everything received.
    ChannelLog Take();

    // From now on the System log's new entries of the agent's source are part of `sent`, at the
    // place they were written (seen when the next channel is served, or at Take).
    void WatchEventLog();

    HWND Listener() const { return listener_; }

    // Called with every notice while NRVAGENT.DLL holds it, when an address in the SNMP value
    // (code 12's summary) can still be read. Replaces the one set before; empty: none.
    void InspectSnmpNotices(std::function<void(DWORD alertType, DWORD_PTR snmpValue)> inspect) {
        inspectSnmp_ = std::move(inspect);
    }

private:
    static BOOL WINAPI SnmpExtensionNotify(DWORD alertType, DWORD_PTR snmpValue);
    static BOOL SendDmiEvent(DWORD alertType, DWORD argument);
    static LRESULT CALLBACK ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void NoteEventLogEntries();

    ChannelLog log_;
    std::function<void(DWORD, DWORD_PTR)> inspectSnmp_;
    HWND listener_ = nullptr;
    UINT hardwareAlert_ = 0;
    UINT localAlert_ = 0;
    bool watchingEventLog_ = false;
    std::int64_t lastEventRecord_ = 0;
};

}  // namespace nrvtest
