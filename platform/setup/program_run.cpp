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

void PassOn(int sig) {
    int group = g_foregroundGroup.load();
    if (group > 0) kill(-group, sig);
}

constexpr int kPassedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// While the program runs it owns the terminal (so it may read it and gets the keyboard's signals),
// and signals sent to this process reach it too; both are undone when it ends.
class Foreground {
public:
    explicit Foreground(int group) {
        g_foregroundGroup = group;
        struct sigaction pass = {};
        pass.sa_handler = PassOn;
        sigemptyset(&pass.sa_mask);
        for (std::size_t i = 0; i < std::size(kPassedSignals); ++i)
            sigaction(kPassedSignals[i], &pass, &saved_[i]);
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
    // A signal that comes while the program starts waits until it can be passed on: taken then,
    // it would end this tool and leave the program running. The program starts with none blocked.
    sigset_t passed, before;
    sigemptyset(&passed);
    for (int sig : kPassedSignals) sigaddset(&passed, sig);
    pthread_sigmask(SIG_BLOCK, &passed, &before);
    ProcessKey child;
    error = StartMachineProgram(launch, child);
    int status = 0;
    if (error == ERROR_SUCCESS) {
        Foreground fg(child.pid);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error != ERROR_SUCCESS) return error;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ERROR_SUCCESS;
}

}  // namespace nrv
