// nrvmachine sc: the machine's services, in the syntax and with the output of Windows' sc tool.
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/include/handles.h"
#include "platform/include/winsvc.h"
#include "platform/kernel32/system_messages.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"
#include "platform/machine/service_manager_link.h"
#include "platform/machine/service_protocol.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

const char* StateName(DWORD state) {
    static const char* const names[] = {
        "",        "STOPPED",          "START_PENDING", "STOP_PENDING",
        "RUNNING", "CONTINUE_PENDING", "PAUSE_PENDING", "PAUSED"};
    return state >= 1 && state <= 7 ? names[state] : "UNKNOWN";
}

std::string TypeText(DWORD type) {
    std::string text =
        (type & SERVICE_WIN32_SHARE_PROCESS) ? "WIN32_SHARE_PROCESS" : "WIN32_OWN_PROCESS";
    if (type & SERVICE_INTERACTIVE_PROCESS) text += " (interactive)";
    return text;
}

const char* StartTypeName(DWORD start) {
    switch (start) {
        case SERVICE_BOOT_START:
            return "BOOT_START";
        case SERVICE_SYSTEM_START:
            return "SYSTEM_START";
        case SERVICE_AUTO_START:
            return "AUTO_START";
        case SERVICE_DEMAND_START:
            return "DEMAND_START";
        case SERVICE_DISABLED:
            return "DISABLED";
        default:
            return "UNKNOWN";
    }
}

const char* ErrorControlName(DWORD control) {
    static const char* const names[] = {"IGNORE", "NORMAL", "SEVERE", "CRITICAL"};
    return control <= 3 ? names[control] : "UNKNOWN";
}

std::string Hex(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", v);
    return text;
}

std::string Field(const char* name, const std::string& value) {
    char label[32];
    std::snprintf(label, sizeof label, "        %-19s: ", name);
    return label + value + "\n";
}

std::string Number(DWORD v, int width = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%-*u", width, v);
    return text;
}

void PrintStatusBlock(const SERVICE_STATUS& s) {
    std::string accepts =
        std::string("(") +
        ((s.dwControlsAccepted & SERVICE_ACCEPT_STOP) ? "STOPPABLE" : "NOT_STOPPABLE") + ", " +
        ((s.dwControlsAccepted & SERVICE_ACCEPT_PAUSE_CONTINUE) ? "PAUSABLE" : "NOT_PAUSABLE") +
        ", " +
        ((s.dwControlsAccepted & SERVICE_ACCEPT_SHUTDOWN) ? "ACCEPTS_SHUTDOWN"
                                                          : "IGNORES_SHUTDOWN") +
        ")";
    std::cout << Field("TYPE", Hex(s.dwServiceType).substr(2) + "  " + TypeText(s.dwServiceType))
              << Field("STATE", Number(s.dwCurrentState) + "  " + StateName(s.dwCurrentState))
              << "                                " << accepts << "\n"
              << Field("WIN32_EXIT_CODE",
                       Number(s.dwWin32ExitCode) + "  (" + Hex(s.dwWin32ExitCode) + ")")
              << Field("SERVICE_EXIT_CODE", Number(s.dwServiceSpecificExitCode) + "  (" +
                                                Hex(s.dwServiceSpecificExitCode) + ")")
              << Field("CHECKPOINT", Hex(s.dwCheckPoint)) << Field("WAIT_HINT", Hex(s.dwWaitHint));
}

void PrintStatus(const std::string& name, const SERVICE_STATUS& s) {
    std::cout << "\nSERVICE_NAME: " << nrv::Cp1252ToUtf8(name) << "\n";
    PrintStatusBlock(s);
}

// "[SC] CALL FAILED N:" with the system's text of the error, as sc words a failure; exit code 1.
int Failed(const char* call, DWORD error) {
    const std::string* text = nrv::SystemMessageText(error);
    std::string words = text ? nrv::Cp1252ToUtf8(*text) : "error " + std::to_string(error);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
    std::cout << "[SC] " << call << " FAILED " << error << ":\n\n" << words << "\n";
    // Nobody answers on a machine that is not running: say what to do, in the tool's own words.
    if (error == RPC_S_SERVER_UNAVAILABLE && !nrv::MachineIsBooted())
        std::cerr << "nrvmachine sc: the machine is not booted; run nrvmachine boot\n";
    return 1;
}

// The manager and, when named, one service, closed when the command ends.
struct Handles {
    SC_HANDLE manager = nullptr;
    SC_HANDLE service = nullptr;
    ~Handles() {
        if (service) CloseServiceHandle(service);
        if (manager) CloseServiceHandle(manager);
    }
};

// Opens the manager and the service; the failing call's line when either fails.
std::optional<int> Open(Handles& h, const std::string& name, DWORD managerAccess, DWORD access) {
    h.manager = OpenSCManager(nullptr, nullptr, managerAccess);
    if (!h.manager) return Failed("OpenSCManager", GetLastError());
    if (name.empty()) return std::nullopt;
    h.service = OpenService(h.manager, name.c_str(), access);
    if (!h.service) return Failed("OpenService", GetLastError());
    return std::nullopt;
}

nlohmann::json StatusJson(const std::string& name, const std::string& display,
                          const SERVICE_STATUS& s) {
    return {{"name", nrv::Cp1252ToUtf8(name)},
            {"displayName", nrv::Cp1252ToUtf8(display)},
            {"type", s.dwServiceType},
            {"state", s.dwCurrentState},
            {"stateName", StateName(s.dwCurrentState)},
            {"controlsAccepted", s.dwControlsAccepted},
            {"win32ExitCode", s.dwWin32ExitCode},
            {"serviceExitCode", s.dwServiceSpecificExitCode},
            {"checkPoint", s.dwCheckPoint},
            {"waitHint", s.dwWaitHint}};
}

std::string DisplayNameOf(SC_HANDLE service, const std::string& fallback) {
    DWORD needed = 0;
    QueryServiceConfig(service, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed ? needed : 1);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIG*>(buffer.data());
    if (!QueryServiceConfig(service, config, needed, &needed) || !config->lpDisplayName)
        return fallback;
    return config->lpDisplayName;
}

// sc query [NAME] [state= active|inactive|all] [--json]
int Query(const std::vector<std::string>& args) {
    std::string name, state = "active";
    bool json = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "state=") {
            state = TakeValue(args, i);
            if (state != "active" && state != "inactive" && state != "all")
                throw UsageError("state= must be active, inactive or all, not " + state);
        } else if (name.empty() && args[i][0] != '-') {
            name = nrv::Utf8ToCp1252(args[i]);
        } else {
            throw UsageError("unexpected argument " + args[i]);
        }
    }
    Handles h;
    if (auto failed = Open(h, name, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE,
                           SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG))
        return *failed;
    struct Row {
        std::string name, display;
        SERVICE_STATUS status;
    };
    std::vector<Row> rows;
    if (!name.empty()) {
        Row row{name, DisplayNameOf(h.service, name), {}};
        if (!QueryServiceStatus(h.service, &row.status))
            return Failed("QueryServiceStatus", GetLastError());
        rows.push_back(row);
    } else {
        auto answer = nrv::CallServiceManager({{"op", "list"}});
        if (!answer) return Failed("EnumServicesStatus", RPC_S_SERVER_UNAVAILABLE);
        for (const auto& s : (*answer)["services"]) {
            Row row{nrv::TextField(s, "name"), nrv::TextField(s, "display"), {}};
            nrv::StatusFromJson(s["status"], row.status);
            bool stopped = row.status.dwCurrentState == SERVICE_STOPPED;
            if (state == "all" || (state == "active") != stopped) rows.push_back(row);
        }
    }
    for (const auto& row : rows) {
        if (json) {
            std::cout << StatusJson(row.name, row.display, row.status).dump() << "\n";
            continue;
        }
        if (name.empty()) {
            std::cout << "\nSERVICE_NAME: " << nrv::Cp1252ToUtf8(row.name)
                      << "\nDISPLAY_NAME: " << nrv::Cp1252ToUtf8(row.display) << "\n";
            PrintStatusBlock(row.status);
        } else {
            PrintStatus(row.name, row.status);
        }
    }
    return 0;
}

int QueryConfig(const std::string& name) {
    Handles h;
    if (auto failed = Open(h, name, SC_MANAGER_CONNECT, SERVICE_QUERY_CONFIG)) return *failed;
    DWORD needed = 0;
    QueryServiceConfig(h.service, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed ? needed : 1);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIG*>(buffer.data());
    if (!QueryServiceConfig(h.service, config, needed, &needed))
        return Failed("QueryServiceConfig", GetLastError());
    auto text = [](LPCSTR s) { return nrv::Cp1252ToUtf8(s ? s : ""); };
    std::cout << "[SC] QueryServiceConfig SUCCESS\n\nSERVICE_NAME: " << nrv::Cp1252ToUtf8(name)
              << "\n"
              << Field("TYPE", Hex(config->dwServiceType).substr(2) + "  " +
                                   TypeText(config->dwServiceType))
              << Field("START_TYPE",
                       Number(config->dwStartType, 3) + " " + StartTypeName(config->dwStartType))
              << Field("ERROR_CONTROL", Number(config->dwErrorControl, 3) + " " +
                                            ErrorControlName(config->dwErrorControl))
              << Field("BINARY_PATH_NAME", text(config->lpBinaryPathName))
              << Field("LOAD_ORDER_GROUP", text(config->lpLoadOrderGroup))
              << Field("TAG", Number(config->dwTagId))
              << Field("DISPLAY_NAME", text(config->lpDisplayName))
              << Field("DEPENDENCIES", text(config->lpDependencies))
              << Field("SERVICE_START_NAME", text(config->lpServiceStartName));
    return 0;
}

int Start(const std::string& name, const std::vector<std::string>& extra) {
    Handles h;
    if (auto failed = Open(h, name, SC_MANAGER_CONNECT, SERVICE_START | SERVICE_QUERY_STATUS))
        return *failed;
    std::vector<std::string> args;
    for (const auto& a : extra) args.push_back(nrv::Utf8ToCp1252(a));
    std::vector<LPCSTR> pointers;
    for (const auto& a : args) pointers.push_back(a.c_str());
    if (!StartService(h.service, static_cast<DWORD>(pointers.size()), pointers.data()))
        return Failed("StartService", GetLastError());
    SERVICE_STATUS s{};
    QueryServiceStatus(h.service, &s);
    PrintStatus(name, s);
    return 0;
}

int Control(const std::string& name, DWORD control, DWORD right) {
    Handles h;
    if (auto failed = Open(h, name, SC_MANAGER_CONNECT, right)) return *failed;
    SERVICE_STATUS s{};
    if (!ControlService(h.service, control, &s)) return Failed("ControlService", GetLastError());
    PrintStatus(name, s);
    return 0;
}

DWORD ParseChoice(const std::string& option, const std::string& value,
                  const std::map<std::string, DWORD>& choices) {
    auto it = choices.find(value);
    if (it == choices.end()) throw UsageError("bad value for " + option + " " + value);
    return it->second;
}

// sc create NAME binPath= PATH [type= own|interact] [start= auto|demand|disabled]
//           [error= ignore|normal|severe|critical] [DisplayName= TEXT]
int Create(const std::string& name, const std::vector<std::string>& args) {
    std::string binPath, display = name;
    DWORD type = SERVICE_WIN32_OWN_PROCESS, start = SERVICE_DEMAND_START,
          error = SERVICE_ERROR_NORMAL;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string option = nrv::FoldCase(args[i]);
        if (option.empty() || option.back() != '=')
            throw UsageError("unexpected argument " + args[i]);
        std::string value = nrv::Utf8ToCp1252(TakeValue(args, i));
        if (option == nrv::FoldCase("binpath=")) {
            binPath = value;
        } else if (option == nrv::FoldCase("displayname=")) {
            display = value;
        } else if (option == nrv::FoldCase("type=")) {
            type = ParseChoice(
                args[i - 1], value,
                {{"own", SERVICE_WIN32_OWN_PROCESS},
                 {"interact", SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS}});
        } else if (option == nrv::FoldCase("start=")) {
            start = ParseChoice(args[i - 1], value,
                                {{"auto", SERVICE_AUTO_START},
                                 {"demand", SERVICE_DEMAND_START},
                                 {"disabled", SERVICE_DISABLED}});
        } else if (option == nrv::FoldCase("error=")) {
            error = ParseChoice(args[i - 1], value,
                                {{"ignore", SERVICE_ERROR_IGNORE},
                                 {"normal", SERVICE_ERROR_NORMAL},
                                 {"severe", SERVICE_ERROR_SEVERE},
                                 {"critical", SERVICE_ERROR_CRITICAL}});
        } else {
            throw UsageError("unknown option " + args[i - 1]);
        }
    }
    if (binPath.empty()) throw UsageError("create needs binPath= PATH");
    Handles h;
    if (auto failed = Open(h, "", SC_MANAGER_CREATE_SERVICE, 0)) return *failed;
    h.service =
        CreateService(h.manager, name.c_str(), display.c_str(), SERVICE_ALL_ACCESS, type, start,
                      error, binPath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!h.service) return Failed("CreateService", GetLastError());
    std::cout << "[SC] CreateService SUCCESS\n";
    return 0;
}

// sc history NAME [--json]: every status the service reported since it was last started, one a
// line (an extension of this machine; Windows' sc has no such verb).
int History(const std::string& name, bool json) {
    Handles h;
    if (auto failed = Open(h, name, SC_MANAGER_CONNECT, SERVICE_QUERY_STATUS)) return *failed;
    auto answer = nrv::CallServiceManager({{"op", "history"}, {"name", nrv::WireText(name)}});
    if (!answer) return Failed("QueryServiceStatus", RPC_S_SERVER_UNAVAILABLE);
    if (DWORD error = nrv::NumberField(*answer, "error"))
        return Failed("QueryServiceStatus", error);
    for (const auto& report : (*answer)["history"]) {
        SERVICE_STATUS s{};
        nrv::StatusFromJson(report, s);
        if (json) {
            std::cout << StatusJson(name, name, s).dump() << "\n";
            continue;
        }
        char line[128];
        std::snprintf(line, sizeof line, "%-16s CHECKPOINT %-4u WAIT_HINT %-6u ACCEPTED 0x%x\n",
                      StateName(s.dwCurrentState), s.dwCheckPoint, s.dwWaitHint,
                      s.dwControlsAccepted);
        std::cout << line;
    }
    return 0;
}

int Delete(const std::string& name) {
    Handles h;
    if (auto failed = Open(h, name, SC_MANAGER_CONNECT, DELETE)) return *failed;
    if (!DeleteService(h.service)) return Failed("DeleteService", GetLastError());
    std::cout << "[SC] DeleteService SUCCESS\n";
    return 0;
}

int RunSc(const std::vector<std::string>& args) {
    if (args.empty())
        throw UsageError("needs a verb: query, qc, start, stop, create, delete, interrogate");
    const std::string& verb = args[0];
    if (verb == "query") return Query(args);
    if (args.size() < 2) throw UsageError(verb + " needs a service name");
    const std::string name = nrv::Utf8ToCp1252(args[1]);
    std::vector<std::string> rest(args.begin() + 2, args.end());
    if (verb == "start") return Start(name, rest);
    if (verb == "create") return Create(name, rest);
    if (verb == "history") {
        if (rest.size() > 1 || (rest.size() == 1 && rest[0] != "--json"))
            throw UsageError("history takes the service name and --json");
        return History(name, !rest.empty());
    }
    if (!rest.empty()) throw UsageError(verb + " takes only the service name");
    if (verb == "qc") return QueryConfig(name);
    if (verb == "stop") return Control(name, SERVICE_CONTROL_STOP, SERVICE_STOP);
    if (verb == "interrogate")
        return Control(name, SERVICE_CONTROL_INTERROGATE, SERVICE_INTERROGATE);
    if (verb == "delete") return Delete(name);
    throw UsageError("unknown verb " + verb);
}

const CommandRegistrar kSc(
    {"sc",
     "sc query [NAME] [state= active|inactive|all] [--json] | qc NAME | start NAME [ARGS...] | "
     "stop NAME | interrogate NAME | delete NAME | history NAME [--json] | create NAME binPath= "
     "PATH [type= own|interact] "
     "[start= auto|demand|disabled] [error= normal|...] [DisplayName= TEXT]",
     "Talks to the machine's service control manager as Windows' sc tool does, and prints what\n"
     "it answers in the same shape: STATE with its number and name, the controls accepted,\n"
     "WIN32_EXIT_CODE, SERVICE_EXIT_CODE, CHECKPOINT and WAIT_HINT. `query` without a name lists\n"
     "the services (the running ones unless state= says otherwise); --json prints one object a\n"
     "service. `history` (this machine's own verb) lists every status the service reported since\n"
     "its last start. A refused call prints \"[SC] CALL FAILED N:\" with the system's text and "
     "exits 1.\n"
     "Windows NT machines only, once booted.",
     true, true, RunSc, "talk to the service control manager, as Windows' sc does"});

}  // namespace
}  // namespace nrvtool
