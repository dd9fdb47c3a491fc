#include "tools/nrvmachine/display_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/machine/attached_displays.h"
#include "platform/machine/machine.h"
#include "tools/nrvmachine/command.h"

extern char** environ;

namespace nrvtool {
namespace {

constexpr auto kStartPatience = std::chrono::seconds(10);

// Whether the display has said that it shows the machine.
bool SaysItShows(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(kShowingLine, 0) == 0) return true;
    return false;
}

std::string LastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

}  // namespace

void StartDisplay(const std::vector<std::string>& displayArgs) {
    const auto log = nrv::Machine::Current().StateDir() / "display.log";
    std::vector<std::string> args = {"nrvmachine", "--machine",
                                     nrv::Machine::Current().Root().string(), "display"};
    args.insert(args.end(), displayArgs.begin(), displayArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the terminal's Ctrl-C for the boot does not end the machine's display.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, "/proc/self/exe", &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) throw CommandError("cannot start the display");
    auto until = std::chrono::steady_clock::now() + kStartPatience;
    for (;;) {
        auto attached = nrv::AttachedDisplays();
        if (std::find(attached.begin(), attached.end(), pid) != attached.end() && SaysItShows(log))
            return;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            throw CommandError("the display did not start: " + LastLine(log));
        if (std::chrono::steady_clock::now() >= until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            throw CommandError("the display did not start within 10 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace nrvtool
