#include "agent/alerts/event_log_reporting.h"

#include <cstring>
#include <new>
#include <string>

#include "agent/alerts/event_strings.h"
#include "agent/config/reg_key32.h"
#include "agent/probes/platform_checks.h"
#include "agent/res/string_table.h"
#include "framework/core/win_app.h"
#include "platform/include/event_log.h"
#include "platform/include/format_message.h"
#include "platform/include/message_box.h"
#include "platform/include/os_version.h"
#include "platform/include/registry.h"

namespace {

// The identifier a composition leaves in place for a type that has none; no alert uses 0.
constexpr DWORD kNoEventIdentifier = 0;

// The longest text an allocation failure shows.
constexpr std::size_t kFailureTextLimit = 255;

void ShowCompositionFailure() {
    AfxMessageBox(LoadAppString(IDS_EVENT_MESSAGE_FAILED).c_str(), MB_OK);
}

// The system's own text of the failure, without its line break, in a box: built in a fixed
// buffer, since memory is what ran out.
void ShowAllocationFailure() {
    char text[1024] = "";
    if (FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                      ERROR_NOT_ENOUGH_MEMORY, 0, text, sizeof text, nullptr) == 0)
        text[0] = '\0';
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    text[length < kFailureTextLimit ? length : kFailureTextLimit] = '\0';
    AfxMessageBox(text, MB_OK);
}

BOOL SetFileValueIfAbsent(HKEY key, LPCSTR name) {
    return CRegKey32::SetStringIfAbsent(key, name, REG_EXPAND_SZ, kEventMessageFile,
                                        static_cast<DWORD>(std::strlen(kEventMessageFile) + 1));
}

}  // namespace

bool RegisterEventLogSource() {
    HKEY key = nullptr;
    if (!CRegKey32::CreateKey(HKEY_LOCAL_MACHINE, kEventSourceKeyPath, &key)) return false;
    const bool registered =
        CRegKey32::SetDwordIfAbsent(key, "CategoryCount", kEventCategoryCount) &&
        SetFileValueIfAbsent(key, "CategoryMessageFile") &&
        CRegKey32::SetDwordIfAbsent(key, "TypeSupported", kEventTypesSupported) &&
        SetFileValueIfAbsent(key, "EventMessageFile");
    RegCloseKey(key);
    return registered;
}

bool ReportAlertToEventLog(DWORD type, const AlertDetail* detail) {
    if (GetPlatformId() != VER_PLATFORM_WIN32_NT) return false;
    try {
        if (!RegisterEventLogSource()) return false;
        LPSTR* strings = nullptr;
        DWORD eventId = kNoEventIdentifier;
        const SHORT count = ComposeEventStrings(type, detail, &strings, &eventId);
        if (count < 0) {
            ShowCompositionFailure();
            return false;
        }
        // No identifier, no strings: nothing was allocated and nothing is written.
        if (eventId == kNoEventIdentifier) return false;
        HANDLE source = RegisterEventSource(nullptr, kEventSourceName);
        if (!source) {
            FreeEventStrings(strings, count);
            return false;
        }
        ReportEvent(source, EVENTLOG_ERROR_TYPE, kAlertEventCategory, eventId, nullptr,
                    static_cast<WORD>(count), 0, const_cast<LPCSTR*>(strings), nullptr);
        DeregisterEventSource(source);
        FreeEventStrings(strings, count);
        return true;
    } catch (const std::bad_alloc&) {
        ShowAllocationFailure();
        return false;
    }
}
