// The service process's side: its dispatcher's line to the manager, the control handlers the
// service main routines register, and the status reports they make.
#include <mutex>
#include <thread>
#include <vector>

#include "platform/advapi32/service_client.h"
#include "platform/base/case_fold.h"
#include "platform/include/handles.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "platform/machine/service_manager_link.h"
#include "platform/machine/service_protocol.h"

namespace nrv {
namespace {

// The service this process's dispatcher runs, and its handler once registered. Status handles
// are positions in the table plus one, never reused within the process.
struct RunningService {
    std::string name;
    LPHANDLER_FUNCTION handler = nullptr;
};

struct DispatcherState {
    std::mutex lock;
    std::vector<RunningService> services;
};

DispatcherState& State() {
    static DispatcherState state;
    return state;
}

// The dispatch table's main routine and its arguments (the service name first), kept for the
// life of the process, as the thread that runs it may outlive the dispatcher.
void RunServiceMain(LPSERVICE_MAIN_FUNCTION main, std::vector<std::string> args) {
    std::thread([main, args = std::move(args)]() mutable {
        std::vector<LPSTR> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        main(static_cast<DWORD>(args.size()), argv.data());
    }).detach();
}

std::vector<std::string> StartArguments(const nlohmann::json& message, const std::string& name) {
    std::vector<std::string> args{name};
    if (message.contains("args") && message["args"].is_array())
        for (const auto& a : message["args"])
            if (a.is_string()) args.push_back(Utf8ToCp1252(a.get<std::string>()));
    return args;
}

LPHANDLER_FUNCTION HandlerOf(const std::string& name) {
    std::lock_guard guard(State().lock);
    for (const auto& s : State().services)
        if (NamesEqualNoCase(s.name, name)) return s.handler;
    return nullptr;
}

// Serves the manager's messages until the service has stopped (TRUE) or the line breaks.
BOOL ServeManager(ManagerConnection& line, const SERVICE_TABLE_ENTRY* table) {
    for (;;) {
        // A service may run for as long as it likes: wait for the manager's next word.
        auto message = line.Receive(ManagerConnection::kUntilMessage);
        if (!message) {
            if (line.Closed()) return FailWith(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
            continue;
        }
        if (message->contains("end")) return TRUE;
        if (message->contains("start")) {
            std::string name = TextField(*message, "start");
            {
                std::lock_guard guard(State().lock);
                State().services.push_back({name, nullptr});
            }
            // An own-process service runs the table's first routine, whatever its name.
            RunServiceMain(table[0].lpServiceProc, StartArguments(*message, name));
            line.Send({{"started", true}});
        } else if (message->contains("control")) {
            DWORD control = NumberField(*message, "control");
            nlohmann::json done = {{"done", NumberField(*message, "seq")}};
            if (LPHANDLER_FUNCTION handler = HandlerOf(TextField(*message, "name")))
                handler(control);
            else
                done["error"] = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
            line.Send(done);
        }
    }
}

}  // namespace
}  // namespace nrv

using namespace nrv;

BOOL StartServiceCtrlDispatcher(const SERVICE_TABLE_ENTRY* lpServiceStartTable) {
    if (IsWindows9x()) return FailWith(ERROR_CALL_NOT_IMPLEMENTED);
    if (!lpServiceStartTable || !lpServiceStartTable[0].lpServiceName ||
        !lpServiceStartTable[0].lpServiceProc)
        return FailWith(ERROR_INVALID_PARAMETER);
    auto line = ManagerConnection::Connect();
    if (!line || !line->Send({{"op", "dispatch"}}))
        return FailWith(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    auto answer = line->Receive(kManagerAnswerMs);
    if (!answer) return FailWith(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    if (DWORD error = NumberField(*answer, "error")) return FailWith(error);
    return ServeManager(*line, lpServiceStartTable);
}

SERVICE_STATUS_HANDLE RegisterServiceCtrlHandler(LPCSTR lpServiceName,
                                                 LPHANDLER_FUNCTION lpHandlerProc) {
    if (IsWindows9x()) return FailWith(ERROR_CALL_NOT_IMPLEMENTED), 0;
    if (!lpServiceName || !lpHandlerProc) return FailWith(ERROR_INVALID_PARAMETER), 0;
    std::lock_guard guard(State().lock);
    auto& services = State().services;
    for (std::size_t i = 0; i < services.size(); ++i) {
        if (!NamesEqualNoCase(services[i].name, lpServiceName)) continue;
        services[i].handler = lpHandlerProc;
        return static_cast<SERVICE_STATUS_HANDLE>(i + 1);
    }
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return 0;
}

BOOL SetServiceStatus(SERVICE_STATUS_HANDLE hServiceStatus, LPSERVICE_STATUS lpServiceStatus) {
    if (IsWindows9x()) return FailWith(ERROR_CALL_NOT_IMPLEMENTED);
    if (!lpServiceStatus) return FailWith(ERROR_INVALID_PARAMETER);
    if (lpServiceStatus->dwCurrentState < SERVICE_STOPPED ||
        lpServiceStatus->dwCurrentState > SERVICE_PAUSED)
        return FailWith(ERROR_INVALID_DATA);
    std::string name;
    {
        std::lock_guard guard(State().lock);
        auto& services = State().services;
        if (hServiceStatus == 0 || hServiceStatus > services.size())
            return FailWith(ERROR_INVALID_HANDLE);
        name = services[hServiceStatus - 1].name;
    }
    nlohmann::json answer;
    DWORD error = AskServiceManager(
        {{"op", "status"}, {"name", WireText(name)}, {"status", StatusToJson(*lpServiceStatus)}},
        answer);
    return error == ERROR_SUCCESS ? TRUE : FailWith(error);
}
