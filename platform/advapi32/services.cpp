// The service control manager's client calls. A handle remembers what it stands for (the manager
// or one service) and the rights it was opened with; every call is one request to the manager,
// which checks again who asks, so a handle gives no more than its opener could have.
#include <cstdint>
#include <cstring>

#include "platform/advapi32/service_client.h"
#include "platform/base/case_fold.h"
#include "platform/base/handle_table.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "platform/machine/service_protocol.h"

namespace nrv {
namespace {

constexpr DWORD kGenericExecute = 0x20000000u;
constexpr DWORD kGenericAll = 0x10000000u;

class ScObject : public KernelObject {
public:
    ScObject(std::string service, DWORD access, std::uint64_t number = 0)
        : service(std::move(service)), access(access), number(number) {}
    bool IsManager() const { return service.empty(); }
    const std::string service;  // empty for the manager
    const DWORD access;
    const std::uint64_t number;  // the manager's number of a service handle
};

struct GenericMapping {
    DWORD read, write, execute, all;
};
constexpr GenericMapping kManagerMapping = {
    READ_CONTROL | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS,
    READ_CONTROL | SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG,
    READ_CONTROL | SC_MANAGER_CONNECT | SC_MANAGER_LOCK, SC_MANAGER_ALL_ACCESS};
constexpr GenericMapping kServiceMapping = {
    READ_CONTROL | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE |
        SERVICE_ENUMERATE_DEPENDENTS,
    READ_CONTROL | SERVICE_CHANGE_CONFIG,
    READ_CONTROL | SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE |
        SERVICE_USER_DEFINED_CONTROL,
    SERVICE_ALL_ACCESS};

DWORD MapGeneric(DWORD access, const GenericMapping& m) {
    DWORD out = access & ~(GENERIC_READ | GENERIC_WRITE | kGenericExecute | kGenericAll);
    if (access & GENERIC_READ) out |= m.read;
    if (access & GENERIC_WRITE) out |= m.write;
    if (access & kGenericExecute) out |= m.execute;
    if (access & kGenericAll) out |= m.all;
    return out;
}

SC_HANDLE Register(std::string service, DWORD access, std::uint64_t number = 0) {
    return static_cast<SC_HANDLE>(
        RegisterHandle(std::make_shared<ScObject>(std::move(service), access, number)));
}

// A service handle the manager entered (it keeps a service marked for deletion while one is open).
SC_HANDLE RegisterService(const nlohmann::json& answer, DWORD access) {
    return Register(TextField(answer, "name"), access, answer.value("handle", std::uint64_t{0}));
}

// The object behind a handle, when it is of the wanted kind and holds `right`; else null with
// the last error set.
std::shared_ptr<ScObject> Held(SC_HANDLE handle, bool manager, DWORD right) {
    auto object = LookupHandleAs<ScObject>(static_cast<HANDLE>(handle));
    if (!object || object->IsManager() != manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((object->access & right) != right) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

bool IsThisComputer(LPCSTR name) {
    if (!name || !*name) return true;
    std::string n = name;
    if (n.rfind("\\\\", 0) == 0) n = n.substr(2);
    try {
        return NamesEqualNoCase(n, Machine::Current().Settings().computerName);
    } catch (const MachineError&) {
        return true;  // the request itself reports the missing machine
    }
}

// Runs a request; the answer when it succeeded, else nullopt with the last error set.
std::optional<nlohmann::json> Ask(const nlohmann::json& request) {
    nlohmann::json answer;
    DWORD error = AskServiceManager(request, answer);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return std::nullopt;
    }
    return answer;
}

nlohmann::json ServiceRequest(const char* op, const ScObject& service) {
    return {{"op", op}, {"name", WireText(service.service)}};
}

SC_HANDLE NoHandle(DWORD error) {
    SetLastError(error);
    return nullptr;
}

bool NameIsValid(LPCSTR name) {
    return name && *name && std::strlen(name) <= 256 && !std::strpbrk(name, "\\/");
}

}  // namespace
}  // namespace nrv

using namespace nrv;

SC_HANDLE OpenSCManager(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess) {
    if (!IsThisComputer(lpMachineName)) return NoHandle(RPC_S_SERVER_UNAVAILABLE);
    if (lpDatabaseName && !NamesEqualNoCase(lpDatabaseName, SERVICES_ACTIVE_DATABASE))
        return NoHandle(ERROR_INVALID_NAME);
    DWORD access = MapGeneric(dwDesiredAccess, kManagerMapping) | SC_MANAGER_CONNECT;
    if (!Ask({{"op", "open_manager"}, {"access", access}})) return nullptr;
    return Register({}, access);
}

SC_HANDLE CreateService(SC_HANDLE hSCManager, LPCSTR lpServiceName, LPCSTR lpDisplayName,
                        DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType,
                        DWORD dwErrorControl, LPCSTR lpBinaryPathName, LPCSTR, LPDWORD lpdwTagId,
                        LPCSTR, LPCSTR lpServiceStartName, LPCSTR) {
    if (!Held(hSCManager, true, SC_MANAGER_CREATE_SERVICE)) return nullptr;
    if (!NameIsValid(lpServiceName)) return NoHandle(ERROR_INVALID_NAME);
    if (!lpBinaryPathName || !*lpBinaryPathName || lpdwTagId ||
        (lpServiceStartName && !NamesEqualNoCase(lpServiceStartName, "LocalSystem")))
        return NoHandle(ERROR_INVALID_PARAMETER);
    DWORD access = MapGeneric(dwDesiredAccess, kServiceMapping);
    auto answer = Ask({{"op", "create"},
                       {"name", WireText(lpServiceName)},
                       {"display", WireText(lpDisplayName ? lpDisplayName : lpServiceName)},
                       {"type", dwServiceType},
                       {"start", dwStartType},
                       {"error_control", dwErrorControl},
                       {"image", WireText(lpBinaryPathName)},
                       {"access", access}});
    if (!answer) return nullptr;
    return RegisterService(*answer, access);
}

SC_HANDLE OpenService(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess) {
    if (!Held(hSCManager, true, SC_MANAGER_CONNECT)) return nullptr;
    if (!NameIsValid(lpServiceName)) return NoHandle(ERROR_INVALID_NAME);
    DWORD access = MapGeneric(dwDesiredAccess, kServiceMapping);
    auto answer = Ask({{"op", "open"}, {"name", WireText(lpServiceName)}, {"access", access}});
    if (!answer) return nullptr;
    return RegisterService(*answer, access);
}

BOOL DeleteService(SC_HANDLE hService) {
    auto service = Held(hService, false, DELETE);
    return service && Ask(ServiceRequest("delete", *service)) ? TRUE : FALSE;
}

BOOL StartService(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCSTR* lpServiceArgVectors) {
    auto service = Held(hService, false, SERVICE_START);
    if (!service) return FALSE;
    if (dwNumServiceArgs > 0 && !lpServiceArgVectors) return FailWith(ERROR_INVALID_PARAMETER);
    nlohmann::json request = ServiceRequest("start", *service);
    request["args"] = nlohmann::json::array();
    for (DWORD i = 0; i < dwNumServiceArgs; ++i) {
        if (!lpServiceArgVectors[i]) return FailWith(ERROR_INVALID_PARAMETER);
        request["args"].push_back(WireText(lpServiceArgVectors[i]));
    }
    return Ask(request) ? TRUE : FALSE;
}

BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
    DWORD right = RightForControl(dwControl);
    if (right == 0 || !lpServiceStatus) return FailWith(ERROR_INVALID_PARAMETER);
    auto service = Held(hService, false, right);
    if (!service) return FALSE;
    nlohmann::json request = ServiceRequest("control", *service);
    request["control"] = dwControl;
    nlohmann::json answer;
    DWORD error = AskServiceManager(request, answer);
    // The status comes back whenever the manager knows it, also with a refusal.
    if (answer.contains("status")) StatusFromJson(answer["status"], *lpServiceStatus);
    return error == ERROR_SUCCESS ? TRUE : FailWith(error);
}

BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
    if (!lpServiceStatus) return FailWith(ERROR_INVALID_PARAMETER);
    auto service = Held(hService, false, SERVICE_QUERY_STATUS);
    if (!service) return FALSE;
    auto answer = Ask(ServiceRequest("query", *service));
    if (!answer) return FALSE;
    if (!StatusFromJson((*answer)["status"], *lpServiceStatus)) return FailWith(ERROR_INVALID_DATA);
    return TRUE;
}

BOOL QueryServiceConfig(SC_HANDLE hService, LPQUERY_SERVICE_CONFIG lpServiceConfig, DWORD cbBufSize,
                        LPDWORD pcbBytesNeeded) {
    if (!pcbBytesNeeded) return FailWith(ERROR_INVALID_PARAMETER);
    auto service = Held(hService, false, SERVICE_QUERY_CONFIG);
    if (!service) return FALSE;
    auto answer = Ask(ServiceRequest("config", *service));
    if (!answer) return FALSE;
    const nlohmann::json& c = (*answer)["config"];
    // The strings follow the record in the caller's buffer, as Windows lays them out.
    const std::string texts[] = {TextField(c, "image"), "", "", TextField(c, "account"),
                                 TextField(c, "display")};
    DWORD needed = sizeof(QUERY_SERVICE_CONFIG);
    for (const auto& t : texts) needed += static_cast<DWORD>(t.size() + 1);
    needed += 1;  // the dependency list ends with a second zero
    *pcbBytesNeeded = needed;
    if (!lpServiceConfig || cbBufSize < needed) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    char* at = reinterpret_cast<char*>(lpServiceConfig + 1);
    LPSTR places[5];
    for (int i = 0; i < 5; ++i) {
        places[i] = at;
        std::memcpy(at, texts[i].c_str(), texts[i].size() + 1);
        at += texts[i].size() + 1;
        if (i == 2) *at++ = '\0';
    }
    lpServiceConfig->dwServiceType = NumberField(c, "type");
    lpServiceConfig->dwStartType = NumberField(c, "start");
    lpServiceConfig->dwErrorControl = NumberField(c, "error_control");
    lpServiceConfig->lpBinaryPathName = places[0];
    lpServiceConfig->lpLoadOrderGroup = places[1];
    lpServiceConfig->dwTagId = 0;
    lpServiceConfig->lpDependencies = places[2];
    lpServiceConfig->lpServiceStartName = places[3];
    lpServiceConfig->lpDisplayName = places[4];
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE hSCObject) {
    auto object = LookupHandleAs<ScObject>(static_cast<HANDLE>(hSCObject));
    if (!object) return FailWith(ERROR_INVALID_HANDLE);
    // A manager that has ended has forgotten its handles with everything else.
    if (object->number != 0) Ask({{"op", "close"}, {"handle", object->number}});
    return CloseHandle(static_cast<HANDLE>(hSCObject));
}
