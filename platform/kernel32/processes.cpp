#include "platform/include/processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/error_mapping.h"
#include "platform/base/handle_table.h"
#include "platform/include/handles.h"
#include "platform/kernel32/machine_programs.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_wait.h"
#include "platform/machine/process_identity.h"

namespace nrv {
namespace {

constexpr DWORD kKnownFlags = DETACHED_PROCESS | CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS |
                              CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE;

// A program this process started, until it has been collected.
class ChildProcess {
public:
    explicit ChildProcess(int pid) : pid_(pid) {}
    ~ChildProcess() {
        if (Ended()) return;
        // No one will ask any more, but it must not stay a zombie once it ends.
        int pid = pid_;
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Ended() {
        std::lock_guard lock(m_);
        return CollectLocked();
    }

    // The word that moves when the child ends. The first call starts a thread that sleeps until
    // then (leaving the child to be collected here); the thread ends with the child.
    FutexWord EndWord() {
        std::lock_guard lock(m_);
        if (!watched_ && !collected_) {
            watched_ = true;
            std::thread([pid = pid_, word = ended_] {
                siginfo_t info{};
                while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
                }
                BumpFutexWord(FutexWord{word.get(), false});
            }).detach();
        }
        return FutexWord{ended_.get(), false};
    }

    DWORD ExitCode() {
        std::lock_guard lock(m_);
        if (!CollectLocked()) return STILL_ACTIVE;
        if (!status_) return 0;  // collected by someone else: the code is lost
        if (WIFEXITED(*status_)) return static_cast<DWORD>(WEXITSTATUS(*status_));
        if (terminatedWith_ && WTERMSIG(*status_) == SIGKILL) return *terminatedWith_;
        return 128u + static_cast<DWORD>(WTERMSIG(*status_));
    }

    bool Terminate(UINT code) {
        std::lock_guard lock(m_);
        // Until collected the pid cannot be reused, so the signal reaches this child only.
        if (CollectLocked()) return false;
        terminatedWith_ = code;
        kill(pid_, SIGKILL);
        return true;
    }

private:
    bool CollectLocked() {
        if (collected_) return true;
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == 0) return false;
        collected_ = true;
        if (r == pid_) status_ = status;
        return true;
    }

    std::mutex m_;
    int pid_;
    std::shared_ptr<std::atomic<std::uint32_t>> ended_ =
        std::make_shared<std::atomic<std::uint32_t>>(0);
    bool watched_ = false;
    bool collected_ = false;
    std::optional<int> status_;
    std::optional<DWORD> terminatedWith_;
};

// hProcess and hThread of CreateProcess: both are signalled when the program ends.
class ProcessHandle : public KernelObject {
public:
    ProcessHandle(std::shared_ptr<ChildProcess> child, bool primaryThread)
        : child_(std::move(child)), primaryThread_(primaryThread) {}
    ChildProcess& Child() { return *child_; }
    bool IsProcess() const { return !primaryThread_; }

    DWORD Wait(DWORD timeoutMs) override {
        return ApiCall(ApiFamily::Other, DWORD{WAIT_FAILED}, [&] {
            return WaitForChange(timeoutMs, child_->EndWord(), [&](DWORD& result) {
                result = WAIT_OBJECT_0;
                return child_->Ended();
            });
        });
    }

private:
    std::shared_ptr<ChildProcess> child_;
    bool primaryThread_;
};

std::shared_ptr<ProcessHandle> LookupProcess(HANDLE h) {
    auto p = LookupHandleAs<ProcessHandle>(h);
    if (p && p->IsProcess()) return p;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

DWORD CheckRequest(BOOL inheritHandles, DWORD flags, LPVOID environment, const STARTUPINFO* startup,
                   const PROCESS_INFORMATION* info) {
    if (!startup || !info) return ERROR_INVALID_PARAMETER;
    if ((flags & ~kKnownFlags) != 0) return ERROR_INVALID_PARAMETER;
    if ((flags & CREATE_NEW_CONSOLE) && (flags & DETACHED_PROCESS)) return ERROR_INVALID_PARAMETER;
    // Handles are this process's own; none can be handed to a child.
    if (inheritHandles || environment || (startup->dwFlags & STARTF_USESTDHANDLES))
        return ERROR_NOT_SUPPORTED;
    return ERROR_SUCCESS;
}

std::string OwnCommandLine() {
    if (const char* line = std::getenv(kCommandLineEnv)) return line;
    // A host program (a test, a tool): its own argv as a Windows command line.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> argv;
    std::string cur;
    for (char c : all) {
        if (c == '\0') {
            argv.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return BuildCommandLine(argv);
}

}  // namespace
}  // namespace nrv

BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                   LPSECURITY_ATTRIBUTES, BOOL bInheritHandles, DWORD dwCreationFlags,
                   LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFO lpStartupInfo,
                   LPPROCESS_INFORMATION lpProcessInformation) {
    using namespace nrv;
    DWORD error = CheckRequest(bInheritHandles, dwCreationFlags, lpEnvironment, lpStartupInfo,
                               lpProcessInformation);
    if (error != ERROR_SUCCESS) return Fail(error);
    if (!lpApplicationName && !lpCommandLine) return Fail(ERROR_INVALID_PARAMETER);
    return ApiCall(ApiFamily::Other, FALSE, [&]() -> BOOL {
        ProgramLaunch launch;
        if (lpApplicationName) {
            error = FindMachineProgram(lpApplicationName, false, launch.imagePath);
            launch.commandLine = lpCommandLine ? lpCommandLine : lpApplicationName;
        } else {
            launch.commandLine = lpCommandLine;
            error = FindProgramOfCommandLine(launch.commandLine, launch.imagePath);
        }
        if (error != ERROR_SUCCESS) return Fail(error);
        if (lpCurrentDirectory) launch.currentDirectory = lpCurrentDirectory;
        launch.asLocalSystem = Machine::Current().CurrentIdentity().localSystem;
        launch.ownConsole = (dwCreationFlags & (CREATE_NEW_CONSOLE | DETACHED_PROCESS)) != 0;
        ProcessKey started;
        error = StartMachineProgram(launch, started);
        if (error != ERROR_SUCCESS) return Fail(error);
        auto child = std::make_shared<ChildProcess>(started.pid);
        lpProcessInformation->hProcess =
            RegisterHandle(std::make_shared<ProcessHandle>(child, false));
        lpProcessInformation->hThread =
            RegisterHandle(std::make_shared<ProcessHandle>(child, true));
        // The main thread of a Linux process has the process's id.
        lpProcessInformation->dwProcessId = static_cast<DWORD>(started.pid);
        lpProcessInformation->dwThreadId = static_cast<DWORD>(started.pid);
        return TRUE;
    });
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    auto p = nrv::LookupProcess(hProcess);
    if (!p) return FALSE;
    if (!lpExitCode) return nrv::Fail(ERROR_INVALID_PARAMETER);
    *lpExitCode = p->Child().ExitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    auto p = nrv::LookupProcess(hProcess);
    if (!p) return FALSE;
    if (!p->Child().Terminate(uExitCode)) return nrv::Fail(ERROR_ACCESS_DENIED);
    return TRUE;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(nrv::CurrentProcessKey().pid);
}

void ExitProcess(UINT uExitCode) {
    std::exit(static_cast<int>(uExitCode));
}

LPSTR GetCommandLine() {
    static std::string line = nrv::OwnCommandLine();
    return line.data();
}
