// The manager's own entries in the System log, source "Service Control Manager", with the texts
// of NETEVENT.DLL: a service started or stopped, hung on starting, failed to start, ended (with its
// own error, or unexpectedly).
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

inline constexpr const char* kManagerEventSource = "Service Control Manager";

// Identifiers with their severity bits, as Windows NT numbers them.
inline constexpr DWORD kEventServiceFailedToStart = 0xC0001B58;      // 7000
inline constexpr DWORD kEventConnectTimeout = 0xC0001B61;            // 7009
inline constexpr DWORD kEventServiceHung = 0xC0001B6E;               // 7022
inline constexpr DWORD kEventServiceEndedWithError = 0xC0001B6F;     // 7023
inline constexpr DWORD kEventServiceSpecificError = 0xC0001B70;      // 7024
inline constexpr DWORD kEventServiceEndedUnexpectedly = 0xC0001B7A;  // 7034
inline constexpr DWORD kEventServiceState = 0x40001B7C;              // 7036

void ReportServiceRunning(const std::string& displayName);
void ReportServiceStopped(const std::string& displayName);
void ReportServiceHung(const std::string& displayName);
void ReportServiceFailedToStart(const std::string& displayName, DWORD error);
void ReportConnectTimeout(const std::string& displayName);
void ReportServiceEndedWithError(const std::string& displayName, DWORD error);
void ReportServiceSpecificError(const std::string& displayName, DWORD serviceExitCode);
void ReportServiceEndedUnexpectedly(const std::string& displayName, DWORD exitCode);

}  // namespace nrv
