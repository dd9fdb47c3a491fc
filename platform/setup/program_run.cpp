// `nrvmachine run`: a machine program in the foreground of the tool's terminal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/kernel32/machine_programs.h"

namespace nrv {
namespace {

std::atomic<int> g_foregroundGroup{0};
std::atomic<int> g_signalBeforeStart{0};

// A signal that comes while the program is still being started is kept and passed on once its
// group is known, so it is never lost and never ends this process in the program's place.
void PassOn(int sig) {
    int group = g_foregroundGroup.load();
    if (group > 0)
        kill(-group, sig);
    else
        g_signalBeforeStart = sig;
}

constexpr int kPassedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// While the program runs it owns the terminal (so it may read it and gets the keyboard's signals),
// and signals sent to this process reach it too, from before it is started; both are undone when
// it ends.
class Foreground {
public:
    Foreground() {
        struct sigaction pass = {};
        pass.sa_handler = PassOn;
        sigemptyset(&pass.sa_mask);
        for (std::size_t i = 0; i < std::size(kPassedSignals); ++i)
            sigaction(kPassedSignals[i], &pass, &saved_[i]);
    }
    void Attach(int group) {
        g_foregroundGroup = group;
        if (int early = g_signalBeforeStart.exchange(0)) kill(-group, early);
        if (isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
            Quietly([&] { tcsetpgrp(STDIN_FILENO, group); });
            ownsTerminal_ = true;
            kill(-group, SIGCONT);  // in case it tried the terminal before it was its own
        }
    }
    ~Foreground() {
        if (ownsTerminal_) Quietly([] { tcsetpgrp(STDIN_FILENO, getpgrp()); });
        for (std::size_t i = 0; i < std::size(kPassedSignals); ++i)
            sigaction(kPassedSignals[i], &saved_[i], nullptr);
        g_foregroundGroup = 0;
        g_signalBeforeStart = 0;
    }
    Foreground(const Foreground&) = delete;
    Foreground& operator=(const Foreground&) = delete;

private:
    // A background group that moves the terminal would be stopped by SIGTTOU.
    template <class F>
    static void Quietly(F f) {
        sigset_t block, old;
        sigemptyset(&block);
        sigaddset(&block, SIGTTOU);
        pthread_sigmask(SIG_BLOCK, &block, &old);
        f();
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    struct sigaction saved_[std::size(kPassedSignals)];
    bool ownsTerminal_ = false;
};

}  // namespace

DWORD RunMachineProgram(const std::string& commandLine, int& exitCode) {
    ProgramLaunch launch;
    launch.commandLine = commandLine;
    DWORD error = FindProgramOfCommandLine(commandLine, launch.imagePath);
    if (error != ERROR_SUCCESS) return error;
    Foreground fg;
    ProcessKey child;
    error = StartMachineProgram(launch, child);
    if (error != ERROR_SUCCESS) return error;
    int status = 0;
    {
        fg.Attach(child.pid);
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ERROR_SUCCESS;
}

}  // namespace nrv
