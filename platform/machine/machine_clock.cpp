#include "platform/machine/machine_clock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "platform/machine/machine.h"

namespace nrv {
namespace {

constexpr std::uint64_t kClockMagic = 0x4e5256434c4f434bULL;  // "NRVCLOCK"

// The shared clock record. Fields are atomics so readers in other processes never see half a value.
struct ClockRecord {
    std::atomic<std::uint64_t> magic;
    std::atomic<std::int64_t> originReal;     // real time at the origin, us
    std::atomic<std::int64_t> originMachine;  // machine time at the origin, us
    std::atomic<std::int64_t> virtualNow;     // machine time in virtual mode, us
    std::atomic<std::int64_t> bootMachine;    // machine time at boot, us
    std::atomic<std::uint32_t> isVirtual;
    std::atomic<std::uint32_t> tickOffset;
};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t RealNowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

struct MappedClock {
    std::string root;
    ClockRecord* record = nullptr;
    double scale = 1.0;
};

std::mutex g_clockLock;
MappedClock g_clock;

// Maps the machine's clock file, creating it (origin = now) on first use.
ClockRecord& Record(double* scale = nullptr) {
    Machine& m = Machine::Current();
    std::lock_guard lock(g_clockLock);
    if (!g_clock.record || g_clock.root != m.Root().string()) {
        if (g_clock.record) munmap(g_clock.record, sizeof(ClockRecord));
        g_clock.record = nullptr;
        auto path = (m.StateDir() / "clock").string();
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) throw MachineError("cannot open the machine clock " + path);
        // Whoever takes the lock first initialises the record; the others find the magic.
        lockf(fd, F_LOCK, 0);
        bool fresh = lseek(fd, 0, SEEK_END) < static_cast<off_t>(sizeof(ClockRecord));
        if (fresh && ftruncate(fd, sizeof(ClockRecord)) != 0) {
            close(fd);
            throw MachineError("cannot size the machine clock " + path);
        }
        void* p = mmap(nullptr, sizeof(ClockRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            close(fd);
            throw MachineError("cannot map the machine clock " + path);
        }
        auto* rec = static_cast<ClockRecord*>(p);
        if (rec->magic.load() != kClockMagic) {
            std::int64_t now = RealNowMicros();
            rec->originReal = now;
            rec->originMachine = now;
            rec->virtualNow = now;
            rec->bootMachine = now;
            rec->isVirtual = 0;
            rec->tickOffset = 0;
            rec->magic = kClockMagic;
        }
        lockf(fd, F_ULOCK, 0);
        close(fd);
        g_clock.record = rec;
        g_clock.root = m.Root().string();
    }
    g_clock.scale = m.Settings().timeScale;
    if (scale) *scale = g_clock.scale;
    return *g_clock.record;
}

}  // namespace

std::int64_t MachineNowMicros() {
    double scale = 1.0;
    ClockRecord& r = Record(&scale);
    if (r.isVirtual.load()) return r.virtualNow.load();
    std::int64_t elapsed = RealNowMicros() - r.originReal.load();
    return r.originMachine.load() + static_cast<std::int64_t>(static_cast<double>(elapsed) * scale);
}

std::int64_t MachineBootMicros() {
    return Record().bootMachine.load();
}

std::uint32_t MachineTickCount() {
    std::int64_t sinceBoot = (MachineNowMicros() - MachineBootMicros()) / 1000;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(sinceBoot)) +
           Record().tickOffset.load();
}

void MarkMachineBoot() {
    Record().bootMachine = MachineNowMicros();
}

bool MachineClockIsVirtual() {
    return Record().isVirtual.load() != 0;
}

void MakeMachineClockVirtual(std::int64_t startMicros) {
    ClockRecord& r = Record();
    r.virtualNow = startMicros;
    r.bootMachine = startMicros;
    r.isVirtual = 1;
}

void SetVirtualMicros(std::int64_t micros) {
    Record().virtualNow = micros;
}

void AdvanceVirtualMicros(std::int64_t micros) {
    Record().virtualNow.fetch_add(micros);
}

void RaiseVirtualMicros(std::int64_t micros) {
    auto& now = Record().virtualNow;
    std::int64_t seen = now.load();
    while (seen < micros && !now.compare_exchange_weak(seen, micros)) {
    }
}

void SetTickOffset(std::uint32_t offset) {
    Record().tickOffset = offset;
}

std::int64_t RealMicrosFor(std::int64_t machineMicros) {
    double scale = 1.0;
    ClockRecord& r = Record(&scale);
    if (r.isVirtual.load()) return 0;
    return static_cast<std::int64_t>(static_cast<double>(machineMicros) / scale);
}

}  // namespace nrv
