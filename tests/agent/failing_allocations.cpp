#include "tests/agent/failing_allocations.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

class InjectedAllocationFailure : public std::bad_alloc {
public:
    explicit InjectedAllocationFailure(const char* text) : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};

// Constant-initialised, so operator new may read them before anything else has run.
thread_local int t_countdown = 0;
thread_local bool t_failed = false;
thread_local std::ptrdiff_t t_live = 0;
thread_local std::size_t t_failSize = 0;
thread_local int t_sizeRemaining = 0;
// The text outlives the exception: it is kept until the next arming.
thread_local char t_text[1024] = {};

void* Allocate(std::size_t size) {
    if (t_sizeRemaining > 0 && size == t_failSize && --t_sizeRemaining == 0)
        throw InjectedAllocationFailure(t_text);
    if (t_countdown > 0 && --t_countdown == 0) {
        t_failed = true;
        throw std::bad_alloc();
    }
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    ++t_live;
    return block;
}

void Release(void* block) noexcept {
    if (!block) return;
    --t_live;
    std::free(block);
}

}  // namespace

namespace nrvtest {

void FailAllocation(int nth) {
    t_failed = false;
    t_countdown = nth;
}

bool StopFailingAllocations() {
    t_countdown = 0;
    return t_failed;
}

std::ptrdiff_t LiveAllocations() {
    return t_live;
}

void FailAllocationOfSize(std::size_t size, int occurrence, std::string text) {
    CancelAllocationFailure();
    text.copy(t_text, sizeof t_text - 1);
    t_text[std::min(text.size(), sizeof t_text - 1)] = '\0';
    t_failSize = size;
    t_sizeRemaining = occurrence;
}

void CancelAllocationFailure() {
    t_sizeRemaining = 0;
}

}  // namespace nrvtest

// A block freed on another thread than the one that made it moves the two threads' counts
// apart; the tests count only work done on one thread.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The forms that answer null instead of throwing go the same way, so that every block the
// replacement deletes is one it made.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}
