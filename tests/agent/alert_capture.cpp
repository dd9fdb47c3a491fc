#include "tests/agent/alert_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "agent/alerts/alert_detail.h"
#include "agent/alerts/dmi_event_notification.h"
#include "agent/alerts/event_log_reporting.h"
#include "agent/alerts/snmp_extension_library.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/nrv/in_process_modules.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/machine/event_log_store.h"

namespace nrvtest {
namespace {

constexpr const char* kListenerClass = "AlertCaptureListener";
constexpr const char* kSystemLog = "System";
constexpr std::size_t kEventBatch = 100000;
AlertCapture* g_capture = nullptr;

std::string Hex(DWORD_PTR value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string LocalLine(DWORD type, const AlertDetail& detail) {
    return "local type=" + std::to_string(type) + " locator=" + Hex(detail.locator) +
           " subKind=" + std::to_string(detail.subKind) + " extra=" + Hex(detail.extra);
}
std::string SnmpLine(DWORD type, DWORD_PTR value) {
    return "snmp type=" + std::to_string(type) + " value=" + Hex(value);
}
std::string DmiLine(DWORD type, DWORD argument) {
    return "dmi type=" + std::to_string(type) + " argument=" + Hex(argument);
}
std::string EventLogLine(DWORD eventId) {
    return "eventlog id=" + Hex(eventId);
}

// The identifier of each type's entry; 4, 13, 17 and codes above 23 write none.
std::optional<DWORD> EventIdOf(DWORD type) {
    static constexpr DWORD kIds[] = {0x800203EA, 0x800203EB, 0x800203E8, 0x800203E9, 0,
                                     0x800203F2, 0x800203EC, 0x800203ED, 0x800203EE, 0x800203EF,
                                     0x800203F0, 0x800203F0, 0x800203F1, 0,          0x800203F3,
                                     0x800203F4, 0x800203F5, 0,          0x800203F6, 0x800203F7,
                                     0x800203F7, 0x800203F8, 0x800203F9, 0x800203FA};
    if (type >= std::size(kIds) || kIds[type] == 0) return std::nullopt;
    return kIds[type];
}

std::string BroadcastLine(DWORD type, DWORD_PTR locator) {
    return "broadcast type=" + std::to_string(type) + " locator=" + Hex(locator);
}

}  // namespace

void PrintTo(const ChannelLog& log, std::ostream* out) {
    *out << "\n  sent:";
    for (const auto& line : log.sent) *out << "\n    " << line;
    *out << "\n  posted:";
    for (const auto& line : log.posted) *out << "\n    " << line;
}

ChannelLog ExpectedChannels(const std::vector<RaisedAlert>& alerts, bool eventLog) {
    ChannelLog log;
    for (const RaisedAlert& a : alerts) {
        if (a.channels & 1) log.sent.push_back(LocalLine(a.type, {a.locator, a.subKind, a.extra}));
        if (a.channels & 4) log.sent.push_back(SnmpLine(a.type, a.snmpValue));
        if (eventLog && (a.channels & 8) && EventIdOf(a.type))
            log.sent.push_back(EventLogLine(*EventIdOf(a.type)));
        if (auto argument = DmiEventArgument(a.type, a.locator, a.snmpValue, a.subKind, a.extra))
            log.sent.push_back(DmiLine(a.type, *argument));
        if (a.channels & 2) log.posted.push_back(BroadcastLine(a.type, a.locator));
    }
    return log;
}

AlertCapture::AlertCapture() {
    if (g_capture != nullptr) throw std::logic_error("an alert capture is running");
    g_capture = this;
    nrv::RegisterInProcessModule(kSnmpExtensionLibraryName,
                                 {{kSnmpExtensionNotifyExport, &SnmpExtensionNotify}});
    nrv::RegisterInProcessModule(kDmiEventLibraryName, {{kSendDmiEventExport, &SendDmiEvent}});
    hardwareAlert_ = RegisterWindowMessage(kHardwareAlertMessageName);
    localAlert_ = RegisterWindowMessage(kLocalAlertMessageName);
    WNDCLASS wc{};
    wc.lpfnWndProc = ListenerProc;
    wc.lpszClassName = kListenerClass;
    RegisterClass(&wc);  // a second capture of the process finds it registered
    listener_ = CreateWindowEx(0, kListenerClass, "alert capture", WS_OVERLAPPED, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               nullptr, nullptr);
    if (listener_ == nullptr) throw std::runtime_error("cannot create the listener window");
}

AlertCapture::~AlertCapture() {
    DestroyWindow(listener_);
    nrv::UnregisterInProcessModule(kSnmpExtensionLibraryName);
    nrv::UnregisterInProcessModule(kDmiEventLibraryName);
    g_capture = nullptr;
}

void AlertCapture::WatchEventLog() {
    watchingEventLog_ = true;
    for (const auto& entry : nrv::ReadEventLogEntries(kSystemLog, 0, kEventBatch))
        lastEventRecord_ = entry.record;
}

void AlertCapture::NoteEventLogEntries() {
    if (!watchingEventLog_) return;
    for (const auto& entry : nrv::ReadEventLogEntries(kSystemLog, lastEventRecord_, kEventBatch)) {
        lastEventRecord_ = entry.record;
        if (entry.source == kEventSourceName) log_.sent.push_back(EventLogLine(entry.eventId));
    }
}

ChannelLog AlertCapture::Take() {
    NoteEventLogEntries();
    nrv::PumpMessages();
    ChannelLog taken = std::move(log_);
    log_ = {};
    return taken;
}

BOOL WINAPI AlertCapture::SnmpExtensionNotify(DWORD alertType, DWORD_PTR snmpValue) {
    if (GetModuleHandle(kSnmpExtensionLibraryName) == nullptr)
        ADD_FAILURE() << "SnmpExtensionNotify called without its library loaded";
    g_capture->NoteEventLogEntries();
    g_capture->log_.sent.push_back(SnmpLine(alertType, snmpValue));
    if (g_capture->inspectSnmp_) g_capture->inspectSnmp_(alertType, snmpValue);
    return TRUE;
}

BOOL AlertCapture::SendDmiEvent(DWORD alertType, DWORD argument) {
    if (GetModuleHandle(kSnmpExtensionLibraryName) != nullptr)
        ADD_FAILURE() << "the SNMP library is still loaded when the DMI event is sent";
    g_capture->NoteEventLogEntries();
    g_capture->log_.sent.push_back(DmiLine(alertType, argument));
    return TRUE;
}

LRESULT CALLBACK AlertCapture::ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    AlertCapture* self = g_capture;
    if (self != nullptr && message == self->localAlert_) {
        // Sent from this process, so the address is the dispatcher's detail.
        const auto* detail = reinterpret_cast<const AlertDetail*>(lParam);
        self->NoteEventLogEntries();
        self->log_.sent.push_back(LocalLine(static_cast<DWORD>(wParam), *detail));
        return 0;
    }
    if (self != nullptr && message == self->hardwareAlert_) {
        self->log_.posted.push_back(
            BroadcastLine(static_cast<DWORD>(wParam), static_cast<DWORD_PTR>(lParam)));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace nrvtest
