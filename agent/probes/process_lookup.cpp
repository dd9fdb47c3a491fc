#include "agent/probes/process_lookup.h"
#include "agent/probes/no_case.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/include/processes.h"
#include "platform/include/registry.h"
#include "platform/include/tlhelp32.h"
#include "platform/include/winsvc.h"

namespace {

typedef HANDLE(WINAPI* CreateSnapshotFn)(DWORD flags, DWORD processId);
typedef BOOL(WINAPI* ProcessWalkFn)(HANDLE snapshot, LPPROCESSENTRY32 entry);

constexpr const char* kCounterKey = "software\\microsoft\\windows nt\\currentversion\\perflib";
constexpr DWORD kEnglish = 9;
constexpr DWORD kFirstQuerySize = 51200;
constexpr DWORD kQueryGrowth = 25600;
constexpr std::size_t kMaxInstanceName = 260;

bool EndsWithNoCase(const char* text, std::size_t length, const char* name) {
    std::size_t n = std::strlen(name);
    return length >= n && CompareNoCase(text + length - n, name, n) == 0;
}

// A 32-bit word of the block at `at`, when the block holds all four of its bytes.
bool Word(const BYTE* block, std::size_t size, std::size_t at, DWORD& value) {
    if (at > size || size - at < 4) return false;
    std::memcpy(&value, block + at, 4);
    return true;
}

// The instance's UTF-16 name in the system code page ("unknown" when it has no such form);
// false when the name does not lie within the block.
bool InstanceName(const BYTE* block, std::size_t size, std::size_t at, std::size_t length,
                  std::string& out) {
    if (at > size || length > size - at) return false;
    std::vector<WCHAR> wide;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        WORD unit = static_cast<WORD>(block[at + i] | (block[at + i + 1] << 8));
        if (unit == 0) break;
        wide.push_back(static_cast<WCHAR>(unit));
    }
    out.clear();
    for (WCHAR c : wide) {
        if (c > 0xFF || out.size() >= kMaxInstanceName) {
            out = "unknown";
            break;
        }
        out += static_cast<char>(c);
    }
    return true;
}

// The decimal index of the counter name "process" in the Counters list.
std::string ProcessObjectIndex() {
    char path[300];
    std::snprintf(path, sizeof path, "%s\\%03x", kCounterKey, static_cast<unsigned>(kEnglish));
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD size = 0;
    std::string index;
    if (RegQueryValueEx(key, "Counters", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<char> names(size + 2, '\0');
        if (RegQueryValueEx(key, "Counters", nullptr, nullptr,
                            reinterpret_cast<BYTE*>(names.data()), &size) == ERROR_SUCCESS) {
            std::string previous;
            for (std::size_t at = 0; at < size && names[at];) {
                std::string item(names.data() + at);
                if (EqualNoCase(item.c_str(), "process")) {
                    index = previous;
                    break;
                }
                previous = item;
                at += item.size() + 1;
            }
        }
    }
    RegCloseKey(key);
    return index;
}

struct ServiceHandles {
    SC_HANDLE manager = nullptr;
    SC_HANDLE service = nullptr;
    ~ServiceHandles() {
        if (service) CloseServiceHandle(service);
        if (manager) CloseServiceHandle(manager);
    }
};

// Waits, a second at a time and at most kServiceWaitSeconds, while the service is `pending`.
void WaitWhilePending(SC_HANDLE service, DWORD pending) {
    SERVICE_STATUS status{};
    for (DWORD second = 0; second < kServiceWaitSeconds; ++second) {
        Sleep(1000);
        if (!QueryServiceStatus(service, &status) || status.dwCurrentState != pending) return;
    }
}

}  // namespace

bool WaitForProgramEnd(HANDLE process) {
    for (DWORD second = 0; second <= kServiceWaitSeconds; ++second) {
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return true;
        if (second < kServiceWaitSeconds) Sleep(1000);
    }
    TerminateProcess(process, 1);
    return false;
}

bool IsProcessRunning(LPCSTR executableName) {
    HMODULE kernel = LoadLibrary("KERNEL32.DLL");
    if (!kernel) return false;
    auto snapshotFn =
        reinterpret_cast<CreateSnapshotFn>(GetProcAddress(kernel, "CreateToolhelp32Snapshot"));
    auto firstFn = reinterpret_cast<ProcessWalkFn>(GetProcAddress(kernel, "Process32First"));
    auto nextFn = reinterpret_cast<ProcessWalkFn>(GetProcAddress(kernel, "Process32Next"));
    bool found = false;
    if (snapshotFn && firstFn && nextFn) {
        HANDLE snapshot = snapshotFn(TH32CS_SNAPPROCESS, 0);
        if (snapshot != INVALID_HANDLE_VALUE) {
            PROCESSENTRY32 entry = {};
            entry.dwSize = sizeof entry;
            for (BOOL more = firstFn(snapshot, &entry); more && !found;
                 more = nextFn(snapshot, &entry)) {
                // The text ends within its field, terminated or not.
                const void* end = std::memchr(entry.szExeFile, 0, sizeof entry.szExeFile);
                std::size_t length =
                    end ? static_cast<const char*>(end) - entry.szExeFile : sizeof entry.szExeFile;
                found = EndsWithNoCase(entry.szExeFile, length, executableName);
            }
            CloseHandle(snapshot);
        }
    }
    FreeLibrary(kernel);
    return found;
}

bool PerfDataHasInstance(const BYTE* block, std::size_t size, LPCSTR name) {
    if (size < 28 || std::memcmp(block, "P\0E\0R\0F\0", 8) != 0) return false;
    DWORD headerLength = 0, definitionLength = 0, count = 0;
    if (!Word(block, size, 24, headerLength)) return false;
    const std::size_t object = headerLength;
    if (!Word(block, size, object + 4, definitionLength) || !Word(block, size, object + 40, count))
        return false;
    std::size_t instance = object + definitionLength;
    for (DWORD i = 0; i < count; ++i) {
        DWORD byteLength = 0, nameOffset = 0, nameLength = 0, counterLength = 0;
        if (!Word(block, size, instance, byteLength) ||
            !Word(block, size, instance + 16, nameOffset) ||
            !Word(block, size, instance + 20, nameLength))
            return false;
        std::string instanceName;
        if (!InstanceName(block, size, instance + nameOffset, nameLength, instanceName))
            return false;
        if (EqualNoCase(instanceName.c_str(), name)) return true;
        // An instance that does not move the walk on is malformed: it would repeat for ever.
        if (byteLength == 0 || !Word(block, size, instance + byteLength, counterLength) ||
            counterLength == 0)
            return false;
        instance += static_cast<std::size_t>(byteLength) + counterLength;
    }
    return false;
}

bool IsProcessRunningNT(LPCSTR instanceName) {
    const std::string index = ProcessObjectIndex();
    if (index.empty()) return false;
    DWORD capacity = kFirstQuerySize;
    std::vector<BYTE> buffer;
    LONG result;
    DWORD size;
    do {
        buffer.assign(capacity, 0);
        size = capacity;
        result = RegQueryValueEx(HKEY_PERFORMANCE_DATA, index.c_str(), nullptr, nullptr,
                                 buffer.data(), &size);
        if (result == ERROR_MORE_DATA) capacity = size + kQueryGrowth;
    } while (result == ERROR_MORE_DATA);
    bool found = result == ERROR_SUCCESS && size > 0 &&
                 PerfDataHasInstance(buffer.data(), std::min<std::size_t>(size, buffer.size()),
                                     instanceName);
    RegCloseKey(HKEY_PERFORMANCE_DATA);
    return found;
}

// Asking needs only the right to ask: with full access an ordinary user, who may look but not
// control, would be told that every running service is stopped.
bool IsServiceRunning(LPCSTR serviceName) {
    ServiceHandles h;
    h.manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!h.manager) return false;
    h.service = OpenService(h.manager, serviceName, SERVICE_QUERY_STATUS);
    if (!h.service) return false;
    SERVICE_STATUS status{};
    return QueryServiceStatus(h.service, &status) && status.dwCurrentState == SERVICE_RUNNING;
}

int StopServiceAndWait(LPCSTR serviceName) {
    ServiceHandles h;
    h.manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!h.manager) return 5;
    h.service = OpenService(h.manager, serviceName, SERVICE_ALL_ACCESS);
    if (!h.service) return 0;
    SERVICE_STATUS status{};
    if (ControlService(h.service, SERVICE_CONTROL_STOP, &status))
        WaitWhilePending(h.service, SERVICE_STOP_PENDING);
    return 0;
}

int StartServiceAndWait(LPCSTR serviceName) {
    ServiceHandles h;
    h.manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!h.manager) return 5;
    h.service = OpenService(h.manager, serviceName, SERVICE_ALL_ACCESS);
    if (!h.service) return 0;
    if (StartService(h.service, 0, nullptr)) WaitWhilePending(h.service, SERVICE_START_PENDING);
    return 0;
}
