#include "platform/machine/machine_clock.h"

#include <atomic>
#include <chrono>

#include "platform/base/futex_word.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/machine/machine.h"
#include "platform/machine/shared_record.h"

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
    std::atomic<std::uint32_t>
        changes;  // moves with the mode and virtual time: waiters sleep on it
};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t RealNowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void MakeRecord(void* p) {
    auto* rec = static_cast<ClockRecord*>(p);
    if (rec->magic.load() == kClockMagic) return;
    std::int64_t now = RealNowMicros();
    rec->originReal = now;
    rec->originMachine = now;
    rec->virtualNow = now;
    rec->bootMachine = now;
    rec->isVirtual = 0;
    rec->tickOffset = 0;
    rec->magic = kClockMagic;
}

SharedRecord<ClockRecord> g_clock("clock", MakeRecord);

// The current machine's clock record, mapped on first use (which makes it, origin = now).
ClockRecord& Record(double* scale = nullptr) {
    const Machine& m = Machine::Current();
    if (scale) *scale = m.Settings().timeScale;
    return g_clock.Of(m);
}

// Tells every waiter of the machine that the clock changed: its mode or virtual time.
void ClockChanged(ClockRecord& r) {
    BumpFutexWord(FutexWord{&r.changes, true});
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
    ClockChanged(r);
}

void MakeMachineClockReal() {
    ClockRecord& r = Record();
    if (!r.isVirtual.load()) return;
    // The origin first: a reader sees the virtual time until the mode flips, then this origin.
    r.originReal = RealNowMicros();
    r.originMachine = r.virtualNow.load();
    r.isVirtual = 0;
    ClockChanged(r);
}

void SetVirtualMicros(std::int64_t micros) {
    ClockRecord& r = Record();
    r.virtualNow = micros;
    ClockChanged(r);
}

void AdvanceVirtualMicros(std::int64_t micros) {
    ClockRecord& r = Record();
    r.virtualNow.fetch_add(micros);
    ClockChanged(r);
}

void RaiseVirtualMicros(std::int64_t micros) {
    ClockRecord& r = Record();
    std::int64_t seen = r.virtualNow.load();
    while (seen < micros) {
        if (r.virtualNow.compare_exchange_weak(seen, micros)) {
            ClockChanged(r);
            return;
        }
    }
}

void SetTickOffset(std::uint32_t offset) {
    Record().tickOffset = offset;
}

FutexWord MachineClockChanges() {
    return FutexWord{&Record().changes, true};
}

std::int64_t RealMicrosFor(std::int64_t machineMicros) {
    double scale = 1.0;
    ClockRecord& r = Record(&scale);
    if (r.isVirtual.load()) return 0;
    return static_cast<std::int64_t>(static_cast<double>(machineMicros) / scale);
}

namespace {
thread_local int t_drivingTheClock = 0;
}  // namespace

DrivingTheClock::DrivingTheClock() {
    ++t_drivingTheClock;
}

DrivingTheClock::~DrivingTheClock() {
    --t_drivingTheClock;
}

bool ThisThreadDrivesClock() {
    return t_drivingTheClock > 0;
}

}  // namespace nrv
