#include "platform/machine/timer_board.h"

#include <unistd.h>

#include "platform/base/futex_word.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/process_identity.h"
#include "platform/machine/shared_record.h"

namespace nrv {

struct TimerBoardSlot {
    std::atomic<std::int32_t> pid;  // 0: free
    std::atomic<std::int32_t> tid;
    std::atomic<std::int64_t> startTicks;
    std::atomic<std::int64_t> nextDue;
};

namespace {

constexpr std::uint32_t kBoardMagic = 0x54424F44;  // "TBOD"
constexpr int kSlots = 256;
constexpr auto kLivenessLook = std::chrono::milliseconds(100);

struct BoardRecord {
    std::atomic<std::uint32_t> magic;
    std::atomic<std::uint32_t> changes;  // moved when a due timer has been handled
    TimerBoardSlot slots[kSlots];
};

void MakeRecord(void* p) {
    auto* record = static_cast<BoardRecord*>(p);
    if (record->magic.load() == kBoardMagic) return;
    for (auto& slot : record->slots) slot.pid = 0;
    record->magic = kBoardMagic;
}

SharedRecord<BoardRecord> g_board("timer-board", MakeRecord);

BoardRecord& Board() {
    return g_board.Of(Machine::Current());
}

FutexWord Changes(BoardRecord& board) {
    return FutexWord{&board.changes, true};
}

// A slot being claimed has no start time yet: it counts as living.
bool IsAlive(const TimerBoardSlot& slot, std::int32_t pid) {
    const std::int64_t ticks = slot.startTicks.load();
    return ticks == 0 || IsProcessAlive(ProcessKey{pid, ticks});
}

void Free(TimerBoardSlot& slot, std::int32_t pid) {
    slot.nextDue = kNoTimerDue;
    slot.startTicks = 0;
    slot.pid.compare_exchange_strong(pid, 0);
}

// Frees the slot when its process has ended; true when it is free now.
bool FreeIfEnded(TimerBoardSlot& slot) {
    const std::int32_t pid = slot.pid.load();
    if (pid == 0) return true;
    if (IsAlive(slot, pid)) return false;
    Free(slot, pid);
    return slot.pid.load() == 0;
}

// A free slot, or one of a process that has ended, made this thread's.
TimerBoardSlot* Claim(BoardRecord& board) {
    const ProcessKey self = CurrentProcessKey();
    for (auto& slot : board.slots) {
        std::int32_t free = 0;
        if (!FreeIfEnded(slot) || !slot.pid.compare_exchange_strong(free, self.pid)) continue;
        slot.tid = CurrentThreadKey();
        slot.nextDue = kNoTimerDue;
        slot.startTicks = self.startTicks;
        return &slot;
    }
    return nullptr;
}

}  // namespace

TimerBoardEntry::~TimerBoardEntry() {
    if (slot_) Free(*slot_, slot_->pid.load());
}

void TimerBoardEntry::Store(std::int64_t due) {
    if (!claimed_) {
        claimed_ = true;
        try {
            slot_ = Claim(Board());
        } catch (const MachineError&) {
            slot_ = nullptr;  // no machine: nobody waits on this thread
        }
    }
    if (!slot_) return;
    const std::int64_t before = slot_->nextDue.exchange(due);
    // Only a move past a virtual clock's time can end someone's wait; the real clock's loops
    // write their word and wake nobody.
    if (due > before && MachineClockIsVirtual() && before <= MachineNowMicros())
        BumpFutexWord(Changes(Board()));
}

void TimerBoardEntry::Publish(std::int64_t due) {
    if (!claimed_ || (slot_ && slot_->nextDue.load() != due)) Store(due);
}

void TimerBoardEntry::Lower(std::int64_t due) {
    if (!claimed_ || (slot_ && due < slot_->nextDue.load())) Store(due);
}

int WaitForTimersHandled(std::int64_t micros, std::chrono::milliseconds patience) {
    BoardRecord& board = Board();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const FutexWatch watch = Watch(Changes(board));
        int due = 0;
        for (auto& slot : board.slots)
            if (slot.nextDue.load() <= micros && !FreeIfEnded(slot)) ++due;
        const auto now = std::chrono::steady_clock::now();
        if (due == 0 || now >= deadline) return due;
        SleepOnFutexWords({watch}, std::min(deadline, now + kLivenessLook));
    }
}

}  // namespace nrv
