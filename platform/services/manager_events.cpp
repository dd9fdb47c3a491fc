#include "platform/services/manager_events.h"

#include <vector>

#include "platform/base/codepage.h"
#include "platform/include/event_log.h"
#include "platform/kernel32/system_messages.h"

namespace nrv {
namespace {

// The error as the system words it, without its line break, for the entry's second string.
std::string ErrorText(DWORD error) {
    const std::string* text = SystemMessageText(error);
    std::string out = text ? *text : "Erro " + std::to_string(error) + ".";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A failed entry loses nothing but the entry: the manager goes on.
void Report(WORD type, DWORD id, const std::vector<std::string>& strings) {
    HANDLE log = RegisterEventSource(nullptr, kManagerEventSource);
    if (!log) return;
    std::vector<LPCSTR> pointers;
    for (const auto& s : strings) pointers.push_back(s.c_str());
    ReportEvent(log, type, 0, id, nullptr, static_cast<WORD>(pointers.size()), 0, pointers.data(),
                nullptr);
    DeregisterEventSource(log);
}

}  // namespace

void ReportServiceRunning(const std::string& name) {
    Report(EVENTLOG_INFORMATION_TYPE, kEventServiceState, {name, Utf8ToCp1252("em execução")});
}

void ReportServiceStopped(const std::string& name) {
    Report(EVENTLOG_INFORMATION_TYPE, kEventServiceState, {name, "parado"});
}

void ReportServiceHung(const std::string& name) {
    Report(EVENTLOG_ERROR_TYPE, kEventServiceHung, {name});
}

void ReportServiceFailedToStart(const std::string& name, DWORD error) {
    Report(EVENTLOG_ERROR_TYPE, kEventServiceFailedToStart, {name, ErrorText(error)});
}

void ReportConnectTimeout(const std::string& name) {
    Report(EVENTLOG_ERROR_TYPE, kEventConnectTimeout, {"30000", name});
}

void ReportServiceEndedWithError(const std::string& name, DWORD error) {
    Report(EVENTLOG_ERROR_TYPE, kEventServiceEndedWithError, {name, ErrorText(error)});
}

void ReportServiceSpecificError(const std::string& name, DWORD serviceExitCode) {
    Report(EVENTLOG_ERROR_TYPE, kEventServiceSpecificError,
           {name, std::to_string(serviceExitCode)});
}

void ReportServiceEndedUnexpectedly(const std::string& name, DWORD exitCode) {
    Report(EVENTLOG_ERROR_TYPE, kEventServiceEndedUnexpectedly, {name, std::to_string(exitCode)});
}

}  // namespace nrv
