// CMainFrame::RaiseAlert: one alert handed, in a fixed order, to the channels its poller chose,
// and always to the DMI event library.
#include <memory>
#include <new>
#include <utility>

#include "agent/alerts/alert_channels.h"
#include "agent/alerts/alert_detail.h"
#include "agent/alerts/event_log_reporting.h"
#include "agent/alerts/snmp_extension_library.h"
#include "agent/app/allocation_failure.h"
#include "agent/monitor/main_frame.h"
#include "agent/probes/platform_checks.h"
#include "platform/include/modules.h"
#include "platform/include/user_messages.h"

namespace {

// Loaded and freed for each alert: the agent holds the SNMP agent's library only while it calls.
void NotifySnmpExtension(DWORD type, DWORD_PTR snmpValue) {
    HMODULE library = LoadLibrary(kSnmpExtensionLibraryName);
    if (library == nullptr) return;
    auto notify = reinterpret_cast<SnmpExtensionNotifyFn>(
        GetProcAddress(library, kSnmpExtensionNotifyExport));
    if (notify != nullptr) notify(type, snmpValue);
    FreeLibrary(library);
}

thread_local const AlertDetail* t_dispatching = nullptr;

}  // namespace

const AlertDetail* DispatchingAlertDetail() {
    return t_dispatching;
}

CAlertDispatchScope::CAlertDispatchScope(const AlertDetail* detail)
    : previous_(std::exchange(t_dispatching, detail)) {}

CAlertDispatchScope::~CAlertDispatchScope() {
    t_dispatching = previous_;
}

bool CMainFrame::ReportAlertToEventLog(DWORD type, const AlertDetail* detail) {
    return ::ReportAlertToEventLog(type, detail);
}

void CMainFrame::RaiseAlert(DWORD type, DWORD channels, DWORD_PTR locator, DWORD_PTR snmpValue,
                            DWORD subKind, DWORD extra) {
    std::unique_ptr<AlertDetail> detail;
    try {
        detail = std::make_unique<AlertDetail>();
    } catch (const std::bad_alloc& failure) {
        ShowAllocationFailure(failure);
        return;
    }
    detail->locator = locator;
    detail->subKind = subKind;
    detail->extra = extra;

    const AlertChannels selected = channels & 0xFF;
    if (selected & kChannelBroadcast) {
        ::PostMessage(HWND_BROADCAST, g_hardwareAlertMessage, type, static_cast<LPARAM>(locator));
    }
    if (selected & kChannelLocal) {
        // The address means something only to this process; the monitor window reads it while
        // the send lasts, other programs use the type alone.
        CAlertDispatchScope dispatching(detail.get());
        ::SendMessage(HWND_BROADCAST, g_localAlertMessage, type,
                      reinterpret_cast<LPARAM>(detail.get()));
    }
    if (selected & kChannelSnmp) NotifySnmpExtension(type, snmpValue);
    // Windows 95/98 keep no event log.
    if ((selected & kChannelEventLog) && GetPlatformId() == 2)
        ReportAlertToEventLog(type, detail.get());
    NotifyDmiEvent(type, locator, snmpValue, subKind, extra);
}
