#include "platform/shell32/browser_launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace nrv {
namespace {

// How long the opener's answer is waited for: 10 ms steps, 5 s in all.
constexpr int kOpenerAnswerSteps = 500;

// The opener found on the PATH, resolved before forking: after fork only calls that are safe in
// a child of a threaded process are made.
std::string FindOpener() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

}  // namespace

bool LaunchBrowser(const std::string& address) {
    const std::string opener = FindOpener();
    if (opener.empty()) return false;
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return false;
    char* const argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(address.c_str()),
                          nullptr};
    // Twice forked: the opener belongs to no one here, so it neither lingers as a zombie nor
    // keeps the caller waiting, however long the browser runs. The middle process waits a little
    // for the opener's answer and passes it on: one that fails at once (no browser, exit 3) is a
    // failure; one still running then has handed the address over.
    pid_t middle = fork();
    if (middle < 0) {
        close(null);
        return false;
    }
    if (middle == 0) {
        setsid();
        const pid_t launched = fork();
        if (launched < 0) _exit(126);
        if (launched == 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execv(opener.c_str(), argv);
            _exit(127);
        }
        const timespec step{0, 10'000'000};
        for (int waited = 0; waited < kOpenerAnswerSteps; ++waited) {
            int openerStatus = 0;
            if (waitpid(launched, &openerStatus, WNOHANG) == launched)
                _exit(WIFEXITED(openerStatus) ? WEXITSTATUS(openerStatus) : 126);
            nanosleep(&step, nullptr);
        }
        _exit(0);
    }
    close(null);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace nrv
