// What a process the machine started gets before its own code runs: the image's name as the name
// the host shows, its console (program_console.h), and an end of its own when its machine's
// directory goes, so that nothing of a removed machine runs on or writes into one made later at
// the same path.
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel32/program_console.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"

namespace nrv {
namespace {

// The exit code of a program whose machine went.
constexpr int kMachineGoneExitCode = 1;
constexpr const char* kSettingsFileName = "machine.json";

// The name the kernel shows (ps, pgrep, top, its log), not the descriptor it was started from.
void NameProcess(const std::string& imagePath) {
    const std::size_t slash = imagePath.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}

struct Watch {
    int fd;
    std::string note;  // said on standard error as the program ends
};

void* AwaitMachineGone(void* argument) {
    const Watch* watch = static_cast<Watch*>(argument);
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = read(watch->fd, events, sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return nullptr;  // no watch after all: the program runs on
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const bool settingsGone = (event->mask & (IN_DELETE | IN_MOVED_FROM)) &&
                                      event->len > 0 &&
                                      std::strcmp(event->name, kSettingsFileName) == 0;
            if (settingsGone || (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF))) {
                [[maybe_unused]] ssize_t said =
                    write(STDERR_FILENO, watch->note.data(), watch->note.size());
                _exit(kMachineGoneExitCode);  // nothing more is written anywhere
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// A thread that sleeps until the machine's directory is removed or moved away. Its settings file
// is what tells: `rm -rf` removes it first of all that matters, while a directory that some
// process still holds open is reported deleted only once the last one lets go.
void WatchMachineDirectory(const char* root, const std::string& image) {
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0) return;
    if (inotify_add_watch(fd, root, IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF) <
        0) {
        close(fd);
        return;
    }
    auto* watch = new Watch{fd, image + ": the machine at " + root + " is gone; ending\n"};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    // The thread takes no signal: they stay for the threads the program itself runs (a program
    // that waits for SIGTERM in one of its own would otherwise die of it here).
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    if (pthread_create(&thread, &attr, AwaitMachineGone, watch) != 0) {
        close(fd);
        delete watch;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attr);
}

struct MachineProgramStart {
    MachineProgramStart() {
        const char* image = std::getenv(kImagePathEnv);
        const char* root = std::getenv(kMachineEnv);
        if (!image || !*image) return;
        NameProcess(image);
        ConvertProgramConsole();
        if (root && *root) WatchMachineDirectory(root, image);
    }
} g_machineProgramStart;

}  // namespace
}  // namespace nrv
