#include "platform/machine/process_identity.h"

#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/base/guarded.h"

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

// What this process knows of the processes it asked about: a pidfd for each one found alive,
// which turns readable when that process ends, so asking again costs one poll instead of a read
// of /proc; and those found dead, which stay dead. Bounded: past its size, the dead are forgotten
// and, if that is not enough, a process is looked up in /proc without being remembered.
class Liveness {
public:
    static constexpr std::size_t kMostKnown = 256;

    bool Alive(const ProcessKey& key) {
        auto known = known_.Lock();
        auto it = known->find({key.pid, key.startTicks});
        if (it != known->end()) {
            if (it->second < 0 || !Ended(it->second)) return it->second >= 0;
            close(it->second);
            it->second = kDead;
            return false;
        }
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, key.pid, 0));
        auto f = ReadStat(StatPath(key.pid));
        const bool alive = f && !Gone(f->state) && f->startTicks == key.startTicks;
        // The pidfd names the process of that pid when it was opened; the start time read after
        // it names that same one unless it ended in between (then the fd is readable already).
        if (!alive || fd < 0 || Ended(fd)) {
            if (fd >= 0) close(fd);
            if (!alive) Remember(*known, key, kDead);
            return alive;
        }
        if (!Remember(*known, key, fd)) close(fd);
        return true;
    }

private:
    using Known = std::map<std::pair<int, std::int64_t>, int>;
    static constexpr int kDead = -1;

    static bool Ended(int pidfd) {
        pollfd p{pidfd, POLLIN, 0};
        return poll(&p, 1, 0) != 0;
    }
    static bool Remember(Known& known, const ProcessKey& key, int fd) {
        if (known.size() >= kMostKnown) {
            std::erase_if(known, [](const auto& entry) { return entry.second == kDead; });
            if (known.size() >= kMostKnown) return false;
        }
        known.emplace(std::make_pair(key.pid, key.startTicks), fd);
        return true;
    }
    Guarded<Known> known_;
};

Liveness& KnownProcesses() {
    static auto* liveness = new Liveness;  // used by threads until the process ends
    return *liveness;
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
    return KnownProcesses().Alive(key);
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
