#include "platform/machine/process_identity.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

namespace nrv {
namespace {

struct StatFields {
    char state = '?';
    std::int64_t startTicks = 0;
};

// /proc/PID/stat: "pid (comm) state ppid ... starttime(22) ...". The command name may hold blanks
// and parentheses, so the fields are counted from the last ')'.
std::optional<StatFields> ReadStat(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    StatFields f;
    std::string field;
    rest >> f.state;
    // Fields 4..21 come before the start time.
    for (int i = 4; i <= 21 && rest >> field; ++i) {
    }
    if (!(rest >> f.startTicks)) return std::nullopt;
    return f;
}

bool Gone(char state) {
    return state == 'Z' || state == 'X' || state == 'x';
}

std::string StatPath(int pid) {
    return "/proc/" + std::to_string(pid) + "/stat";
}

// Moves in a forked child, whose process and thread ids differ from what the caches below hold:
// the ids are asked of the kernel once per process and thread, not on every call.
std::atomic<unsigned> g_forks{1};
[[maybe_unused]] const bool g_forksWatched = [] {
    pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1, std::memory_order_relaxed); });
    return true;
}();

template <class T, class Compute>
T CachedPerFork(T& value, unsigned& seenFork, Compute compute) {
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (seenFork != forks) {
        value = compute();
        seenFork = forks;
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> ProcessStartTicks(int pid) {
    if (pid <= 0) return std::nullopt;
    auto f = ReadStat(StatPath(pid));
    if (!f) return std::nullopt;
    return f->startTicks;
}

bool IsProcessAlive(const ProcessKey& key) {
    if (key.pid <= 0) return false;
    auto f = ReadStat(StatPath(key.pid));
    return f && !Gone(f->state) && f->startTicks == key.startTicks;
}

ProcessKey CurrentProcessKey() {
    static thread_local ProcessKey cached;
    static thread_local unsigned seenFork = 0;
    return CachedPerFork(cached, seenFork, [] {
        int pid = static_cast<int>(getpid());
        return ProcessKey{pid, ProcessStartTicks(pid).value_or(0)};
    });
}

int CurrentThreadKey() {
    static thread_local int cached = 0;
    static thread_local unsigned seenFork = 0;
    return CachedPerFork(cached, seenFork, [] { return static_cast<int>(syscall(SYS_gettid)); });
}

bool IsThreadAlive(const ProcessKey& process, int tid) {
    if (!IsProcessAlive(process)) return false;
    auto f =
        ReadStat("/proc/" + std::to_string(process.pid) + "/task/" + std::to_string(tid) + "/stat");
    return f && !Gone(f->state);
}

}  // namespace nrv
