// Futex words: 32-bit counters a thread sleeps on until someone moves them. A shared word lives in
// memory several processes map (the machine's state files); a private one in this process alone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace nrv {

struct FutexWord {
    std::atomic<std::uint32_t>* word = nullptr;
    bool shared = false;
};

// A word and the value a waiter saw in it before it looked at what it waits for.
struct FutexWatch {
    FutexWord word;
    std::uint32_t seen = 0;
};

inline FutexWatch Watch(FutexWord word) {
    return FutexWatch{word, word.word->load(std::memory_order_acquire)};
}

// Moves the word on and wakes every thread sleeping on it.
void BumpFutexWord(FutexWord word);

// Sleeps until one of the words no longer holds what its watch saw, a wake-up arrives on one of
// them, or the steady clock reaches `until` (never, without one). Returns at once when a word
// has already moved; may return early, so callers look again.
void SleepOnFutexWords(std::initializer_list<FutexWatch> watches,
                       std::optional<std::chrono::steady_clock::time_point> until);

}  // namespace nrv
