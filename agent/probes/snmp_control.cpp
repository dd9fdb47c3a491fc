#include "agent/probes/snmp_control.h"

#include <cstdio>
#include <cstring>

#include "agent/alertui/app_string_format.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/probes/platform_checks.h"
#include "agent/probes/process_lookup.h"
#include "agent/res/string_ids.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/processes.h"
#include "platform/include/registry.h"
#include "platform/include/system_info.h"

namespace {

constexpr DWORD kSnmpCreationFlags =
    CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE;

bool StartProgram(const char* path, const char* commandLine, PROCESS_INFORMATION& pi) {
    STARTUPINFO si = {};
    si.cb = sizeof si;
    char line[16] = {};
    if (commandLine) std::snprintf(line, sizeof line, "%s", commandLine);
    return CreateProcess(path, commandLine ? line : nullptr, nullptr, nullptr, FALSE,
                         kSnmpCreationFlags, nullptr, nullptr, &si, &pi) != FALSE;
}

void CloseProcessHandles(PROCESS_INFORMATION& pi) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace

bool IsSnmpActive() {
    switch (GetPlatformId()) {
        case 1:
            return IsProcessRunning("SNMP.EXE");
        case 2:
            return IsServiceRunning("SNMP");
        default:
            return false;
    }
}

// Read with the right to read only, so that an ordinary user is told what is installed.
bool HasQltExtension() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSnmpExtensionAgentsKey, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    BYTE value[260] = {};
    DWORD size = sizeof value;
    const LONG result = RegQueryValueEx(key, "QLTAgent", nullptr, nullptr, value, &size);
    RegCloseKey(key);
    // A value longer than the buffer is not read, yet it exists and is not empty.
    return result == ERROR_MORE_DATA || value[0] != 0;
}

int RestartSnmpProcess() {
    char path[260 + 16] = {};
    UINT length = GetWindowsDirectory(path, 260);
    if (length == 0 || length >= 260) return 0;
    std::strcat(path, "\\SNMP.EXE");
    PROCESS_INFORMATION closer = {};
    if (!StartProgram(path, " -CLOSE", closer)) return 0;
    // A hung agent keeps its -CLOSE waiting; that one is ended, and no second agent is started
    // beside the one that may still run.
    const bool closed = WaitForProgramEnd(closer.hProcess);
    CloseProcessHandles(closer);
    if (!closed) return 0;
    Sleep(2000);
    PROCESS_INFORMATION agent = {};
    if (StartProgram(path, nullptr, agent)) {
        Sleep(2000);
        CloseProcessHandles(agent);
    }
    return 0;
}

int RestartSnmpService() {
    if (int result = StopServiceAndWait("SNMP")) return result;
    return StartServiceAndWait("SNMP");
}

ExtensionStatus CHardwareProbe::GetSnmpStatusText(std::string& text) {
    ExtensionStatus status = 0;
    if (IsSnmpActive()) status = HasQltExtension() ? 2 : 1;
    text = FormatAppString(IDS_STATUS_NOT_ACTIVE + static_cast<UINT>(status),
                           LoadAppString(IDS_SNMP).c_str());
    return status;
}

int CHardwareProbe::RestartSnmp() {
    switch (GetPlatformId()) {
        case 1:
            return RestartSnmpProcess();
        case 2:
            return RestartSnmpService();
        default:
            return -1;
    }
}
