#include "platform/machine/kept_handles.h"

#include <atomic>
#include <optional>

#include "platform/machine/machine.h"
#include "platform/machine/shared_record.h"

namespace nrv {
namespace {

// A slot's word: the count of its uses above two bits of state. Only the process that fills a
// slot writes its fields, and only while it is filling.
enum SlotState : std::uint64_t { kFree = 0, kFilling = 1, kKept = 2, kClaimed = 3 };
constexpr std::uint64_t kStateBits = 3;
constexpr std::size_t kSlots = 64;

struct Slot {
    std::atomic<std::uint64_t> word;
    std::atomic<std::int64_t> object;
    std::atomic<std::int64_t> start;
    std::atomic<std::int32_t> pid;
};

struct KeptTable {
    Slot slots[kSlots];
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

SharedRecord<KeptTable> g_kept("objects-kept", [](void*) {});

Slot* Slots() {
    return g_kept.Of(Machine::Current()).slots;
}

std::uint64_t StateOf(std::uint64_t word) {
    return word & kStateBits;
}

// The word of the slot's next use, free.
std::uint64_t Freed(std::uint64_t word) {
    return (word & ~kStateBits) + (kStateBits + 1);
}

std::uint64_t InState(std::uint64_t word, std::uint64_t state) {
    return (word & ~kStateBits) | state;
}

struct Seen {
    std::uint64_t word;
    std::int64_t object;
    ProcessKey process;
};

// What a kept slot holds, read whole: nothing when it is not kept or changed while it was read.
// The fields are written with release and read with acquire: a field of the slot's next use,
// once seen, shows its word moved on too.
std::optional<Seen> ReadKept(Slot& slot) {
    const std::uint64_t word = slot.word.load(std::memory_order_acquire);
    if (StateOf(word) != kKept) return std::nullopt;
    Seen seen{word, slot.object.load(std::memory_order_acquire),
              ProcessKey{slot.pid.load(std::memory_order_acquire),
                         slot.start.load(std::memory_order_acquire)}};
    if (slot.word.load(std::memory_order_acquire) != word) return std::nullopt;
    return seen;
}

// The slot where PROCESS keeps a handle to OBJECT.
std::optional<std::pair<std::size_t, std::uint64_t>> FindKept(std::int64_t object,
                                                              const ProcessKey& process) {
    Slot* slots = Slots();
    for (std::size_t i = 0; i < kSlots; ++i) {
        auto seen = ReadKept(slots[i]);
        if (seen && seen->object == object && seen->process == process)
            return std::make_pair(i, seen->word);
    }
    return std::nullopt;
}

bool Fill(Slot& slot, std::uint64_t freeWord, std::int64_t object, const ProcessKey& process,
          std::uint64_t& kept) {
    if (!slot.word.compare_exchange_strong(freeWord, InState(freeWord, kFilling),
                                           std::memory_order_acquire))
        return false;
    slot.object.store(object, std::memory_order_release);
    slot.pid.store(process.pid, std::memory_order_release);
    slot.start.store(process.startTicks, std::memory_order_release);
    kept = InState(freeWord, kKept);
    slot.word.store(kept, std::memory_order_release);
    return true;
}

}  // namespace

bool KeepHandle(std::int64_t object, const ProcessKey& process, KeptTicket& ticket) {
    Slot* slots = Slots();
    // Twice: a full table is first cleared of the handles that dead processes kept.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < kSlots; ++i) {
            const std::uint64_t word = slots[i].word.load(std::memory_order_acquire);
            if (StateOf(word) == kFree && Fill(slots[i], word, object, process, ticket.word)) {
                ticket.slot = i;
                return true;
            }
        }
        for (std::size_t i = 0; i < kSlots; ++i) {
            auto seen = ReadKept(slots[i]);
            if (!seen || IsProcessAlive(seen->process)) continue;
            std::uint64_t word = seen->word;
            slots[i].word.compare_exchange_strong(word, Freed(word), std::memory_order_acq_rel);
        }
    }
    return false;
}

bool TakeBackHandle(const KeptTicket& ticket) {
    std::uint64_t word = ticket.word;
    return Slots()[ticket.slot].word.compare_exchange_strong(word, Freed(word),
                                                             std::memory_order_acq_rel);
}

bool KeepsHandle(std::int64_t object, const ProcessKey& process) {
    return FindKept(object, process).has_value();
}

KeptHandlesClaim::~KeptHandlesClaim() {
    Slot* slots = Slots();
    for (auto [slot, kept] : claimed_) slots[slot].word.store(kept, std::memory_order_release);
}

bool KeptHandlesClaim::Claim(std::int64_t object, const std::vector<ProcessKey>& processes) {
    Slot* slots = Slots();
    for (const auto& process : processes) {
        auto found = FindKept(object, process);
        std::uint64_t word = found ? found->second : 0;
        if (!found || !slots[found->first].word.compare_exchange_strong(
                          word, InState(word, kClaimed), std::memory_order_acq_rel)) {
            for (auto [slot, kept] : claimed_)
                slots[slot].word.store(kept, std::memory_order_release);
            claimed_.clear();
            return false;
        }
        claimed_.emplace_back(found->first, found->second);
    }
    return true;
}

void KeptHandlesClaim::Release() {
    Slot* slots = Slots();
    for (auto [slot, kept] : claimed_)
        slots[slot].word.store(Freed(kept), std::memory_order_release);
    claimed_.clear();
}

}  // namespace nrv
