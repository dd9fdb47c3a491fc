// The service control manager's state: what each service is doing now (its status as it last
// reported it, its process, its dispatcher's line) beside what the registry keeps of it, and the
// requests of clients and service processes. One lock guards it all; waits on a service (its
// dispatcher connecting, its handler returning) release the lock and are bounded.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/include/winsvc.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_wait.h"
#include "platform/machine/process_identity.h"
#include "platform/machine/service_manager_link.h"
#include "platform/services/service_entries.h"

namespace nrv {

class ServiceManager {
public:
    // A client's request (everything but "dispatch"), answered as the protocol says.
    nlohmann::json Handle(const nlohmann::json& request, pid_t caller);
    // A service process's dispatcher, served on the calling thread until its line closes.
    void ServeDispatcher(ManagerConnection& line);
    // Starts every automatic service, in the registry's order.
    void StartAutomaticServices();
    // Records start-pending services whose check point has not moved within their wait hint.
    void CheckPendingServices();
    // Sleeps until the first start-pending service's wait hint runs out (machine time), or until
    // a service's state changes; never at all while no service is pending.
    void WaitForPendingDeadline();
    // The system shuts down: services that accept it get SERVICE_CONTROL_SHUTDOWN; returns when
    // they have stopped, or after `patienceMs` of real time.
    void ShutDown(int patienceMs);

private:
    struct Run {
        SERVICE_STATUS status{SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED, 0, 0, 0, 0, 0};
        std::string displayName;
        int pid = 0;                              // its process, while that runs
        std::uint64_t generation = 0;             // one per start
        ManagerConnection* dispatcher = nullptr;  // while its dispatcher is connected
        bool mainBegun = false;
        std::vector<std::string> args;
        std::int64_t progressMicros = 0;  // machine time the state or check point last moved
        bool hungReported = false;
        std::uint64_t nextControl = 1;
        std::set<std::uint64_t> controlsDone;
        bool controlInProgress = false;
        std::vector<SERVICE_STATUS> history;  // every status reported since the start
    };

    // A handle a client holds on a service, until it closes it or its process ends.
    struct OpenHandle {
        std::string key;  // the service's folded name
        ProcessKey owner;
    };

    DWORD Start(const ServiceEntry& entry, const std::vector<std::string>& args);
    DWORD Control(const ServiceEntry& entry, DWORD control, std::unique_lock<std::mutex>& lock);
    nlohmann::json Create(const nlohmann::json& request, const Identity& who, pid_t caller);
    nlohmann::json Delete(const ServiceEntry& entry);
    nlohmann::json ReportStatus(const nlohmann::json& request, pid_t caller);
    nlohmann::json List();
    // Takes the reported status; `run` belongs to `entry`.
    void TakeStatus(const ServiceEntry& entry, Run& run, const SERVICE_STATUS& status);
    void Stopped(const ServiceEntry& entry, Run& run);
    void WatchProcess(std::string key, int pid, std::uint64_t generation);

    // Enters a client's handle on the service and answers with its name and number.
    nlohmann::json OpenHandleOn(const ServiceEntry& entry, pid_t caller);
    nlohmann::json CloseHandleOf(const nlohmann::json& request, pid_t caller);
    // A service marked for deletion goes once it is stopped and the last handle on it, of a
    // process still running, is closed, as on Windows; true when it went.
    bool RemoveIfUnused(const ServiceEntry& entry);

    Run& RunOf(const std::string& name);
    SERVICE_STATUS StatusOf(const ServiceEntry& entry);

    // Wakes the waiters on changed_ and the one on pendingChanged_.
    void NotifyChanged();

    std::mutex lock_;
    std::condition_variable changed_;
    MachineCondition pendingChanged_;
    std::map<std::string, Run> runs_;  // by folded name
    std::map<std::uint64_t, OpenHandle> handles_;
    std::uint64_t nextHandle_ = 1;
    std::uint64_t generations_ = 0;
};

}  // namespace nrv
