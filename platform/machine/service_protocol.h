// What the service control manager and its clients say to each other (over the line of
// platform/machine/service_manager_link.h): the requests, and who may ask for which right.
//
//   client -> manager                                   answer
//   {"op":"open_manager","access":A}                    {} | {"error":E}
//   {"op":"create","name","display","type","start","error_control","image","access"}
//                                                       {"name","handle"} | {"error":E}
//   {"op":"open","name","access"}                       {"name","handle"} (the name as the
//                                                       registry spells it, the handle's number)
//   {"op":"close","handle"}                             {} | {"error":E}
//   {"op":"delete"|"query"|"config","name"}             {"status"} / {"config"} / {}
//   {"op":"start","name","args":[...]}                  {} | {"error":E}
//   {"op":"control","name","control":K}                 {"status"[,"error":E]}
//   {"op":"history","name"}                             {"history":[status...]} since the start
//   {"op":"list"}                                       {"services":[{"name","display","status"}]}
//   service process -> manager
//   {"op":"dispatch"}      then, on the same line: manager {"start":name,"args":[...]} ->
//                          {"started":true}; {"control":K,"seq":N} -> {"done":N}; {"end":true}
//   {"op":"status","name","status":[7 numbers]}         {} | {"error":E}
//
// Every answer may carry "error" with a Windows error code. The manager learns who asks from the
// kernel (the peer's process id, then the machine's process table), never from the request.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/include/winsvc.h"

namespace nrv {

// The rights an ordinary user may hold; administrators and LocalSystem may hold every one.
inline constexpr DWORD kUserManagerRights =
    SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS | READ_CONTROL;
inline constexpr DWORD kUserServiceRights = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS |
                                            SERVICE_ENUMERATE_DEPENDENTS | SERVICE_INTERROGATE |
                                            SERVICE_USER_DEFINED_CONTROL | READ_CONTROL;

inline nlohmann::json StatusToJson(const SERVICE_STATUS& s) {
    return nlohmann::json::array({s.dwServiceType, s.dwCurrentState, s.dwControlsAccepted,
                                  s.dwWin32ExitCode, s.dwServiceSpecificExitCode, s.dwCheckPoint,
                                  s.dwWaitHint});
}

inline bool StatusFromJson(const nlohmann::json& j, SERVICE_STATUS& s) {
    if (!j.is_array() || j.size() != 7) return false;
    for (const auto& v : j)
        if (!v.is_number_unsigned()) return false;
    s.dwServiceType = j[0].get<DWORD>();
    s.dwCurrentState = j[1].get<DWORD>();
    s.dwControlsAccepted = j[2].get<DWORD>();
    s.dwWin32ExitCode = j[3].get<DWORD>();
    s.dwServiceSpecificExitCode = j[4].get<DWORD>();
    s.dwCheckPoint = j[5].get<DWORD>();
    s.dwWaitHint = j[6].get<DWORD>();
    return true;
}

// A whole number field of a request, or `fallback` when missing or not one.
inline DWORD NumberField(const nlohmann::json& j, const char* key, DWORD fallback = 0) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_unsigned()) return fallback;
    return it->get<DWORD>();
}
// Texts travel in UTF-8 (JSON's own); the ends hold them in the system code page.
inline std::string TextField(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return {};
    return Utf8ToCp1252(it->get<std::string>());
}
inline nlohmann::json WireText(const std::string& cp1252) {
    return Cp1252ToUtf8(cp1252);
}

}  // namespace nrv

namespace nrv {

// The right a control needs, or 0 for a code ControlService does not send
// (ERROR_INVALID_PARAMETER).
inline DWORD RightForControl(DWORD control) {
    switch (control) {
        case SERVICE_CONTROL_STOP:
            return SERVICE_STOP;
        case SERVICE_CONTROL_PAUSE:
        case SERVICE_CONTROL_CONTINUE:
            return SERVICE_PAUSE_CONTINUE;
        case SERVICE_CONTROL_INTERROGATE:
            return SERVICE_INTERROGATE;
        default:
            return control >= 128 && control <= 255 ? SERVICE_USER_DEFINED_CONTROL : 0;
    }
}

}  // namespace nrv
