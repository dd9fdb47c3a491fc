// The machine clock: real time run at the machine's time scale, or a virtual clock that only
// moves when someone advances it. Kept in a small shared file, so every process of the machine
// reads the same time.
#pragma once

#include <cstdint>

#include "platform/base/futex_word.h"

namespace nrv {

// Machine time in microseconds since 1970-01-01 UTC.
std::int64_t MachineNowMicros();
// Machine time of the last `nrvmachine boot` (or of the clock's creation before any boot).
std::int64_t MachineBootMicros();
// Milliseconds of machine time since boot, plus the tick offset, as the 32-bit tick count has it.
std::uint32_t MachineTickCount();

// Records "now" as the machine's boot time.
void MarkMachineBoot();

// Virtual mode: time stands still until AdvanceVirtualMicros or SetVirtualMicros moves it.
bool MachineClockIsVirtual();
void MakeMachineClockVirtual(std::int64_t startMicros);
// Back to real time at the time scale, going on from where the virtual clock stands (no jump;
// the boot time stays). Nothing changes when the clock is real.
void MakeMachineClockReal();
void SetVirtualMicros(std::int64_t micros);
void AdvanceVirtualMicros(std::int64_t micros);
// Moves virtual time forward to `micros`, never back (two sleepers that end at once move it once).
void RaiseVirtualMicros(std::int64_t micros);
// Shifts the tick count (tests start it near its 32-bit wrap).
void SetTickOffset(std::uint32_t offset);

// The word that moves whenever the clock changes mode or virtual time moves: a wait on machine
// time sleeps on it, so it sees a virtual clock move or a real-time deadline come nearer.
FutexWord MachineClockChanges();

// While one lives, the calling thread drives the virtual clock itself (a test's clock driver):
// ThisThreadDrivesClock() is true, and a Sleep of the thread moves the clock instead of waiting.
struct DrivingTheClock {
    DrivingTheClock();
    ~DrivingTheClock();
};

// How many real microseconds pass while the machine clock moves by `machineMicros`
// (0 in virtual mode, where real time does not move the clock).
std::int64_t RealMicrosFor(std::int64_t machineMicros);

}  // namespace nrv
