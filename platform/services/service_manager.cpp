#include "platform/services/service_manager.h"
#include "platform/base/case_fold.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/advapi32/event_log_sources.h"
#include "platform/base/command_line.h"
#include "platform/kernel32/machine_programs.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/process_table.h"
#include "platform/machine/service_protocol.h"
#include "platform/services/manager_events.h"

namespace nrv {
namespace {

// What the manager reports for a service whose program was started but has not reported yet.
constexpr DWORD kFirstWaitHint = 2000;
// The reports kept of one run, for `nrvmachine sc history`: enough for any start and stop.
constexpr std::size_t kHistoryLimit = 1000;

nlohmann::json Error(DWORD error) {
    return {{"error", error}};
}

// Who is on the other end of a line: LocalSystem when the process table says the process runs
// as the system, otherwise the machine's logged-on user.
Identity CallerIdentity(pid_t pid) {
    for (const auto& p : ListMachineProcesses())
        if (p.key.pid == pid && p.localSystem) return Identity{"SYSTEM", true, true};
    const auto& settings = Machine::Current().Settings();
    return Identity{settings.user, settings.admin, false};
}

bool MayHold(const Identity& who, DWORD rights, DWORD userRights) {
    return who.MayWriteMachineKeys() || (rights & ~userRights) == 0;
}

bool HasDirectory(const std::string& name) {
    return name.find_first_of("\\/:") != std::string::npos;
}

// The program an image path names: its first token, from the system directory when bare.
std::string ProgramOf(const std::string& imagePath) {
    std::string first = SplitCommandLine(ExpandSystemRoot(imagePath))[0];
    if (HasDirectory(first)) return first;
    return JoinWindowsPath(Machine::Current().Settings().systemDirectory, first);
}

bool IsPending(DWORD state) {
    return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING ||
           state == SERVICE_PAUSE_PENDING || state == SERVICE_CONTINUE_PENDING;
}

// Whether the service takes the control now: ERROR_SUCCESS, or why not.
DWORD Acceptance(const SERVICE_STATUS& s, DWORD control) {
    DWORD needed = 0;
    if (control == SERVICE_CONTROL_STOP) needed = SERVICE_ACCEPT_STOP;
    if (control == SERVICE_CONTROL_PAUSE || control == SERVICE_CONTROL_CONTINUE)
        needed = SERVICE_ACCEPT_PAUSE_CONTINUE;
    if (needed == 0 || (s.dwControlsAccepted & needed)) return ERROR_SUCCESS;
    return IsPending(s.dwCurrentState) ? ERROR_SERVICE_CANNOT_ACCEPT_CTRL
                                       : ERROR_INVALID_SERVICE_CONTROL;
}

}  // namespace

ServiceManager::Run& ServiceManager::RunOf(const std::string& name) {
    return runs_[FoldCase(name)];
}

SERVICE_STATUS ServiceManager::StatusOf(const ServiceEntry& entry) {
    SERVICE_STATUS s = RunOf(entry.name).status;
    if (s.dwCurrentState == SERVICE_STOPPED) s.dwServiceType = entry.type;
    return s;
}

nlohmann::json ServiceManager::Handle(const nlohmann::json& request, pid_t caller) {
    const std::string op = TextField(request, "op");
    if (op == "ping") return nlohmann::json::object();
    if (op == "status") return ReportStatus(request, caller);
    const Identity who = CallerIdentity(caller);
    const DWORD access = NumberField(request, "access");
    if (op == "open_manager")
        return MayHold(who, access, kUserManagerRights) ? nlohmann::json::object()
                                                        : Error(ERROR_ACCESS_DENIED);
    if (op == "list") return List();
    if (op == "create") return Create(request, who, caller);
    if (op == "close") return CloseHandleOf(request, caller);

    std::unique_lock lock(lock_);
    auto entry = ReadServiceEntry(TextField(request, "name"));
    if (!entry || RemoveIfUnused(*entry)) return Error(ERROR_SERVICE_DOES_NOT_EXIST);
    if (op == "open") {
        if (!MayHold(who, access, kUserServiceRights)) return Error(ERROR_ACCESS_DENIED);
        return OpenHandleOn(*entry, caller);
    }
    if (op == "query") return {{"status", StatusToJson(StatusOf(*entry))}};
    if (op == "history") {
        nlohmann::json reports = nlohmann::json::array();
        for (const auto& s : RunOf(entry->name).history) reports.push_back(StatusToJson(s));
        return {{"history", reports}};
    }
    if (op == "config")
        return {{"config",
                 {{"type", entry->type},
                  {"start", entry->start},
                  {"error_control", entry->errorControl},
                  {"image", WireText(entry->imagePath)},
                  {"account", WireText(entry->account)},
                  {"display", WireText(entry->displayName)}}}};
    if (op == "delete") {
        if (!MayHold(who, DELETE, kUserServiceRights)) return Error(ERROR_ACCESS_DENIED);
        return Delete(*entry);
    }
    if (op == "start") {
        if (!MayHold(who, SERVICE_START, kUserServiceRights)) return Error(ERROR_ACCESS_DENIED);
        std::vector<std::string> args;
        if (request.contains("args") && request["args"].is_array())
            for (const auto& a : request["args"])
                if (a.is_string()) args.push_back(Utf8ToCp1252(a.get<std::string>()));
        lock.unlock();
        DWORD error = Start(*entry, args);
        return error == ERROR_SUCCESS ? nlohmann::json::object() : Error(error);
    }
    if (op == "control") {
        DWORD control = NumberField(request, "control");
        DWORD right = RightForControl(control);
        if (right == 0) return Error(ERROR_INVALID_PARAMETER);
        if (!MayHold(who, right, kUserServiceRights)) return Error(ERROR_ACCESS_DENIED);
        DWORD error = Control(*entry, control, lock);
        nlohmann::json answer = {{"status", StatusToJson(StatusOf(*entry))}};
        if (error != ERROR_SUCCESS) answer["error"] = error;
        return answer;
    }
    return Error(ERROR_INVALID_FUNCTION);
}

nlohmann::json ServiceManager::OpenHandleOn(const ServiceEntry& entry, pid_t caller) {
    const std::uint64_t number = nextHandle_++;
    handles_[number] = {FoldCase(entry.name), {caller, ProcessStartTicks(caller).value_or(0)}};
    return {{"name", WireText(entry.name)}, {"handle", number}};
}

nlohmann::json ServiceManager::CloseHandleOf(const nlohmann::json& request, pid_t caller) {
    std::lock_guard guard(lock_);
    auto it = handles_.find(request.value("handle", std::uint64_t{0}));
    if (it == handles_.end() || it->second.owner.pid != caller) return Error(ERROR_INVALID_HANDLE);
    const std::string key = it->second.key;
    handles_.erase(it);
    if (auto entry = ReadServiceEntry(key)) RemoveIfUnused(*entry);
    return nlohmann::json::object();
}

bool ServiceManager::RemoveIfUnused(const ServiceEntry& entry) {
    if (!entry.markedForDelete || RunOf(entry.name).status.dwCurrentState != SERVICE_STOPPED)
        return false;
    const std::string key = FoldCase(entry.name);
    bool held = false;
    for (auto it = handles_.begin(); it != handles_.end();) {
        if (it->second.key == key && !IsProcessAlive(it->second.owner)) {
            it = handles_.erase(it);
            continue;
        }
        held = held || it->second.key == key;
        ++it;
    }
    if (held) return false;
    RemoveServiceEntry(entry.name);
    return true;
}

nlohmann::json ServiceManager::Create(const nlohmann::json& request, const Identity& who,
                                      pid_t caller) {
    if (!MayHold(who, SC_MANAGER_CREATE_SERVICE, kUserManagerRights))
        return Error(ERROR_ACCESS_DENIED);
    ServiceEntry e;
    e.name = TextField(request, "name");
    e.displayName = TextField(request, "display");
    e.type = NumberField(request, "type");
    e.start = NumberField(request, "start");
    e.errorControl = NumberField(request, "error_control");
    e.imagePath = TextField(request, "image");
    e.account = "LocalSystem";
    // Only programs of their own run here; drivers and shared processes do not.
    if ((e.type & ~SERVICE_INTERACTIVE_PROCESS) != SERVICE_WIN32_OWN_PROCESS ||
        e.start < SERVICE_AUTO_START || e.start > SERVICE_DISABLED ||
        e.errorControl > SERVICE_ERROR_CRITICAL || e.name.empty() || e.imagePath.empty())
        return Error(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(lock_);
    if (auto existing = ReadServiceEntry(e.name); existing && !RemoveIfUnused(*existing))
        return Error(existing->markedForDelete ? ERROR_SERVICE_MARKED_FOR_DELETE
                                               : ERROR_SERVICE_EXISTS);
    DWORD error = WriteNewServiceEntry(e);
    if (error != ERROR_SUCCESS) return Error(error);
    return OpenHandleOn(e, caller);
}

nlohmann::json ServiceManager::Delete(const ServiceEntry& entry) {
    if (entry.markedForDelete) return Error(ERROR_SERVICE_MARKED_FOR_DELETE);
    DWORD error = MarkServiceForDelete(entry.name);
    if (error != ERROR_SUCCESS) return Error(error);
    // The caller's own handle keeps it until that is closed.
    return nlohmann::json::object();
}

nlohmann::json ServiceManager::List() {
    std::lock_guard guard(lock_);
    nlohmann::json services = nlohmann::json::array();
    for (const auto& e : ListServiceEntries())
        if (!RemoveIfUnused(e))
            services.push_back({{"name", WireText(e.name)},
                                {"display", WireText(e.displayName)},
                                {"status", StatusToJson(StatusOf(e))}});
    return {{"services", services}};
}

DWORD ServiceManager::Start(const ServiceEntry& entry, const std::vector<std::string>& args) {
    std::unique_lock lock(lock_);
    Run& run = RunOf(entry.name);
    if (entry.markedForDelete) return ERROR_SERVICE_MARKED_FOR_DELETE;
    if (entry.start == SERVICE_DISABLED) return ERROR_SERVICE_DISABLED;
    if (run.status.dwCurrentState != SERVICE_STOPPED) return ERROR_SERVICE_ALREADY_RUNNING;

    ProgramLaunch launch;
    launch.imagePath = ProgramOf(entry.imagePath);
    launch.commandLine = ExpandSystemRoot(entry.imagePath);
    launch.currentDirectory = Machine::Current().Settings().systemDirectory;
    launch.asLocalSystem = true;
    launch.ownConsole = true;
    ProcessKey started;
    DWORD error = StartMachineProgram(launch, started);
    if (error != ERROR_SUCCESS) {
        ReportServiceFailedToStart(entry.displayName, error);
        return error;
    }
    run = Run{};
    run.status = {entry.type, SERVICE_START_PENDING, 0, 0, 0, 0, kFirstWaitHint};
    run.displayName = entry.displayName;
    run.pid = started.pid;
    run.generation = ++generations_;
    run.args = args;
    run.progressMicros = MachineNowMicros();
    std::thread(&ServiceManager::WatchProcess, this, FoldCase(entry.name), started.pid,
                run.generation)
        .detach();

    const std::uint64_t generation = run.generation;
    bool settled = changed_.wait_for(lock, std::chrono::milliseconds(kServiceConnectMs), [&] {
        return run.generation != generation || run.mainBegun || run.pid != started.pid;
    });
    if (run.generation != generation || run.mainBegun) return ERROR_SUCCESS;
    if (settled) {
        ReportServiceFailedToStart(entry.displayName, ERROR_PROCESS_ABORTED);
        return ERROR_PROCESS_ABORTED;
    }
    // A program that never connects is not a service: it is ended, as Windows ends it.
    ReportConnectTimeout(entry.displayName);
    ReportServiceFailedToStart(entry.displayName, ERROR_SERVICE_REQUEST_TIMEOUT);
    kill(-started.pid, SIGKILL);
    return ERROR_SERVICE_REQUEST_TIMEOUT;
}

DWORD ServiceManager::Control(const ServiceEntry& entry, DWORD control,
                              std::unique_lock<std::mutex>& lock) {
    Run& run = RunOf(entry.name);
    if (run.status.dwCurrentState == SERVICE_STOPPED || !run.dispatcher)
        return ERROR_SERVICE_NOT_ACTIVE;
    if (DWORD refusal = Acceptance(run.status, control)) return refusal;
    if (run.controlInProgress) return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    const std::uint64_t seq = run.nextControl++;
    const std::uint64_t generation = run.generation;
    if (!run.dispatcher->Send({{"control", control}, {"seq", seq}, {"name", WireText(entry.name)}}))
        return ERROR_SERVICE_NOT_ACTIVE;
    run.controlInProgress = true;
    bool answered = changed_.wait_for(lock, std::chrono::milliseconds(kControlAnswerMs), [&] {
        return run.generation != generation || run.controlsDone.count(seq) || !run.dispatcher;
    });
    if (run.generation != generation) return ERROR_SUCCESS;
    run.controlInProgress = false;
    if (run.controlsDone.erase(seq)) return ERROR_SUCCESS;
    return answered ? ERROR_SERVICE_NOT_ACTIVE : ERROR_SERVICE_REQUEST_TIMEOUT;
}

nlohmann::json ServiceManager::ReportStatus(const nlohmann::json& request, pid_t caller) {
    SERVICE_STATUS status;
    if (!StatusFromJson(request.value("status", nlohmann::json()), status))
        return Error(ERROR_INVALID_DATA);
    if ((status.dwServiceType & SERVICE_WIN32) == 0 || status.dwCurrentState < SERVICE_STOPPED ||
        status.dwCurrentState > SERVICE_PAUSED)
        return Error(ERROR_INVALID_DATA);
    std::lock_guard guard(lock_);
    auto entry = ReadServiceEntry(TextField(request, "name"));
    if (!entry) return Error(ERROR_INVALID_HANDLE);
    Run& run = RunOf(entry->name);
    // Only the service's own process, once its dispatcher has been told to start it, reports
    // its status (the report may overtake the dispatcher's acknowledgement).
    if (run.pid != caller || (!run.mainBegun && !run.dispatcher))
        return Error(ERROR_INVALID_HANDLE);
    run.mainBegun = true;
    TakeStatus(*entry, run, status);
    return nlohmann::json::object();
}

void ServiceManager::TakeStatus(const ServiceEntry& entry, Run& run, const SERVICE_STATUS& s) {
    const SERVICE_STATUS before = run.status;
    if (before.dwCurrentState == SERVICE_STOPPED) return;  // a stopped run reports no more
    run.status = s;
    if (run.history.size() < kHistoryLimit) run.history.push_back(s);
    if (s.dwCurrentState != before.dwCurrentState || s.dwCheckPoint != before.dwCheckPoint) {
        run.progressMicros = MachineNowMicros();
        run.hungReported = false;
    }
    if (s.dwCurrentState == SERVICE_RUNNING && before.dwCurrentState != SERVICE_RUNNING)
        ReportServiceRunning(entry.displayName);
    if (s.dwCurrentState == SERVICE_STOPPED) {
        if (s.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR)
            ReportServiceSpecificError(entry.displayName, s.dwServiceSpecificExitCode);
        else if (s.dwWin32ExitCode != ERROR_SUCCESS)
            ReportServiceEndedWithError(entry.displayName, s.dwWin32ExitCode);
        else
            ReportServiceStopped(entry.displayName);
        Stopped(entry, run);
        if (run.dispatcher) run.dispatcher->Send({{"end", true}});
    }
    NotifyChanged();
}

void ServiceManager::Stopped(const ServiceEntry& entry, Run& run) {
    run.status.dwControlsAccepted = 0;
    run.status.dwCheckPoint = 0;
    run.status.dwWaitHint = 0;
    RemoveIfUnused(entry);
}

void ServiceManager::ServeDispatcher(ManagerConnection& line) {
    const pid_t pid = line.PeerPid();
    std::string key;
    {
        std::lock_guard guard(lock_);
        for (auto& [name, run] : runs_) {
            if (run.pid == pid && run.pid != 0 && !run.dispatcher && !run.mainBegun &&
                run.status.dwCurrentState == SERVICE_START_PENDING)
                key = name;
        }
        if (key.empty()) {
            line.Send(Error(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT));
            return;
        }
        Run& run = runs_[key];
        auto entry = ReadServiceEntry(key);
        nlohmann::json args = nlohmann::json::array();
        for (const auto& a : run.args) args.push_back(WireText(a));
        run.dispatcher = &line;
        line.Send(nlohmann::json::object());
        line.Send({{"start", WireText(entry ? entry->name : key)}, {"args", args}});
    }
    while (!line.Closed()) {
        auto message = line.Receive(ManagerConnection::kUntilMessage);
        if (!message) continue;
        std::lock_guard guard(lock_);
        Run& run = runs_[key];
        if (run.dispatcher != &line) break;
        if (message->contains("started")) {
            run.mainBegun = true;
            run.progressMicros = MachineNowMicros();
        }
        if (message->contains("done")) run.controlsDone.insert(NumberField(*message, "done"));
        NotifyChanged();
    }
    std::lock_guard guard(lock_);
    Run& run = runs_[key];
    if (run.dispatcher == &line) run.dispatcher = nullptr;
    NotifyChanged();
}

void ServiceManager::WatchProcess(std::string key, int pid, std::uint64_t generation) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    DWORD exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                       : 128u + static_cast<DWORD>(WTERMSIG(status));
    std::lock_guard guard(lock_);
    Run& run = runs_[key];
    if (run.generation != generation) return;
    run.pid = 0;
    if (run.status.dwCurrentState != SERVICE_STOPPED) {
        // It ended without saying it stopped: it is stopped, with its process's exit code.
        run.status.dwCurrentState = SERVICE_STOPPED;
        run.status.dwWin32ExitCode = exitCode;
        ReportServiceEndedUnexpectedly(run.displayName, exitCode);
        if (auto entry = ReadServiceEntry(key)) Stopped(*entry, run);
    }
    NotifyChanged();
}

void ServiceManager::StartAutomaticServices() {
    for (const auto& entry : ListServiceEntries())
        if (entry.start == SERVICE_AUTO_START && !entry.markedForDelete) Start(entry, {});
}

void ServiceManager::CheckPendingServices() {
    std::lock_guard guard(lock_);
    const std::int64_t now = MachineNowMicros();
    for (auto& [key, run] : runs_) {
        if (!run.mainBegun || run.hungReported ||
            run.status.dwCurrentState != SERVICE_START_PENDING)
            continue;
        if (now - run.progressMicros <= static_cast<std::int64_t>(run.status.dwWaitHint) * 1000)
            continue;
        run.hungReported = true;
        ReportServiceHung(run.displayName);
    }
}

void ServiceManager::WaitForPendingDeadline() {
    std::unique_lock lock(lock_);
    std::int64_t first = kNoDeadline;
    for (const auto& [key, run] : runs_)
        if (run.mainBegun && !run.hungReported &&
            run.status.dwCurrentState == SERVICE_START_PENDING)
            first =
                std::min(first, run.progressMicros +
                                    static_cast<std::int64_t>(run.status.dwWaitHint) * 1000 + 1);
    pendingChanged_.WaitUntil(lock, first);
}

void ServiceManager::NotifyChanged() {
    changed_.notify_all();
    pendingChanged_.NotifyAll();
}

void ServiceManager::ShutDown(int patienceMs) {
    std::unique_lock lock(lock_);
    std::vector<std::string> told;
    for (auto& [key, run] : runs_) {
        if (run.status.dwCurrentState == SERVICE_STOPPED || !run.dispatcher ||
            !(run.status.dwControlsAccepted & SERVICE_ACCEPT_SHUTDOWN))
            continue;
        if (run.dispatcher->Send({{"control", SERVICE_CONTROL_SHUTDOWN},
                                  {"seq", run.nextControl++},
                                  {"name", WireText(key)}}))
            told.push_back(key);
    }
    changed_.wait_for(lock, std::chrono::milliseconds(patienceMs), [&] {
        for (const auto& key : told) {
            const Run& run = runs_[key];
            if (run.status.dwCurrentState != SERVICE_STOPPED && run.pid != 0) return false;
        }
        return true;
    });
}

}  // namespace nrv
