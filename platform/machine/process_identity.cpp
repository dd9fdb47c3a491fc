#include "platform/machine/process_identity.h"

#include <sys/syscall.h>
#include <unistd.h>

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
    // Cached, but recomputed in a forked child, whose pid differs.
    static thread_local ProcessKey cached;
    int pid = static_cast<int>(getpid());
    if (cached.pid != pid) cached = ProcessKey{pid, ProcessStartTicks(pid).value_or(0)};
    return cached;
}

int CurrentThreadKey() {
    return static_cast<int>(syscall(SYS_gettid));
}

bool IsThreadAlive(const ProcessKey& process, int tid) {
    if (!IsProcessAlive(process)) return false;
    auto f =
        ReadStat("/proc/" + std::to_string(process.pid) + "/task/" + std::to_string(tid) + "/stat");
    return f && !Gone(f->state);
}

}  // namespace nrv
