// The machine's board of message loops: each thread that takes window messages says there when
// its next timer falls due, so that whoever moves the virtual clock can wait until the programs
// have handled what fell due (`nrvmachine clock advance`), as a person waits before the next step.
// A slot is a thread's while it runs; the slots of processes that have ended are taken back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

#include "platform/machine/machine.h"

namespace nrv {

inline constexpr std::int64_t kNoTimerDue = std::numeric_limits<std::int64_t>::max();

struct TimerBoardSlot;

// One thread's slot on the board of the machine it was first used on.
class TimerBoardEntry {
public:
    TimerBoardEntry() = default;
    ~TimerBoardEntry();
    TimerBoardEntry(const TimerBoardEntry&) = delete;
    TimerBoardEntry& operator=(const TimerBoardEntry&) = delete;

    // The thread waits for work again: its next timer falls due at `due` machine micros.
    void Publish(std::int64_t due);
    // A timer was set while the thread works: its next one is due no later than `due`.
    void Lower(std::int64_t due);

private:
    void Store(std::int64_t due);
    TimerBoardSlot* slot_ = nullptr;
    bool claimed_ = false;  // a claim was tried (the board may have been full)
};

// Waits, at most `patience` of real time, until no living thread of the current machine has a
// timer due at or before `micros` that it has not handled; returns how many still had one.
int WaitForTimersHandled(std::int64_t micros, std::chrono::milliseconds patience);

}  // namespace nrv
