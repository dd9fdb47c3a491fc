#include "platform/include/event_log.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/advapi32/event_journal.h"
#include "platform/advapi32/event_log_sources.h"
#include "platform/base/case_fold.h"
#include "platform/base/error_mapping.h"
#include "platform/base/handle_table.h"
#include "platform/include/handles.h"
#include "platform/machine/event_log_store.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"

namespace nrv {
namespace {

// A registered source and the log it was given when registered.
class EventSourceObject : public KernelObject {
public:
    EventSourceObject(std::string source, std::string log, std::string computer)
        : source(std::move(source)), log(std::move(log)), computer(std::move(computer)) {}
    const std::string source;
    const std::string log;
    const std::string computer;
};

bool IsLocalComputer(LPCSTR server, const std::string& computer) {
    if (!server || !*server) return true;
    std::string name = server;
    if (name.rfind("\\\\", 0) == 0) name = name.substr(2);
    return NamesEqualNoCase(name, computer);
}

bool IsEventType(WORD type) {
    return type == EVENTLOG_SUCCESS || type == EVENTLOG_ERROR_TYPE ||
           type == EVENTLOG_WARNING_TYPE || type == EVENTLOG_INFORMATION_TYPE ||
           type == EVENTLOG_AUDIT_SUCCESS || type == EVENTLOG_AUDIT_FAILURE;
}

// A binary SID: revision 1, at most 15 sub-authorities, 8 + 4 bytes per sub-authority.
bool CopySid(PSID sid, std::vector<BYTE>& out) {
    const auto* bytes = static_cast<const BYTE*>(sid);
    if (bytes[0] != 1 || bytes[1] > 15) return false;
    out.assign(bytes, bytes + 8 + 4 * bytes[1]);
    return true;
}

BOOL Failed(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace
}  // namespace nrv

using namespace nrv;

HANDLE RegisterEventSource(LPCSTR lpUNCServerName, LPCSTR lpSourceName) {
    return ApiCall(ApiFamily::EventLog, HANDLE{nullptr}, [&]() -> HANDLE {
        const MachineSettings& settings = Machine::Current().Settings();
        if (!IsNtKind(settings.platform)) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return nullptr;
        }
        if (!lpSourceName || !*lpSourceName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (!IsLocalComputer(lpUNCServerName, settings.computerName)) {
            SetLastError(RPC_S_SERVER_UNAVAILABLE);
            return nullptr;
        }
        std::string log = FindEventSourceLog(lpSourceName).value_or(kDefaultEventLog);
        return RegisterHandle(
            std::make_shared<EventSourceObject>(lpSourceName, log, settings.computerName));
    });
}

BOOL DeregisterEventSource(HANDLE hEventLog) {
    if (!LookupHandleAs<EventSourceObject>(hEventLog)) return Failed(ERROR_INVALID_HANDLE);
    return CloseHandle(hEventLog);
}

BOOL ReportEvent(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID lpUserSid,
                 WORD wNumStrings, DWORD dwDataSize, LPCSTR* lpStrings, LPVOID lpRawData) {
    auto source = LookupHandleAs<EventSourceObject>(hEventLog);
    if (!source) return Failed(ERROR_INVALID_HANDLE);
    if (!IsEventType(wType)) return Failed(ERROR_INVALID_PARAMETER);
    if ((wNumStrings && !lpStrings) || (dwDataSize && !lpRawData))
        return Failed(ERROR_INVALID_PARAMETER);
    if (dwDataSize > EVENTLOG_MAX_DATA_SIZE) return Failed(ERROR_INVALID_PARAMETER);
    return ApiCall(ApiFamily::EventLog, FALSE, [&]() -> BOOL {
        EventLogEntry entry;
        entry.log = source->log;
        entry.source = source->source;
        entry.computer = source->computer;
        entry.type = wType;
        entry.category = wCategory;
        entry.eventId = dwEventID;
        if (lpUserSid && !CopySid(lpUserSid, entry.userSid)) return Failed(ERROR_INVALID_SID);
        for (WORD i = 0; i < wNumStrings; ++i) {
            if (!lpStrings[i] || std::strlen(lpStrings[i]) > EVENTLOG_MAX_STRING_LENGTH)
                return Failed(ERROR_INVALID_PARAMETER);
            entry.strings.emplace_back(lpStrings[i]);
        }
        const auto* data = static_cast<const BYTE*>(lpRawData);
        if (dwDataSize) entry.data.assign(data, data + dwDataSize);
        // A log that cannot be opened is reported as it is (error_mapping.h), never replaced.
        entry.record = AppendEventLogEntry(entry);
        if (Machine::Current().Settings().journal) ForwardToJournal(entry);
        return TRUE;
    });
}
