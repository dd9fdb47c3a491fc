#include "tests/agent/failing_allocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int t_countdown = 0;
thread_local bool t_failed = false;
thread_local std::ptrdiff_t t_live = 0;

void* Allocate(std::size_t size) {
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

}  // namespace nrvtest

// A block freed on another thread than the one that made it moves the two threads' counts
// apart; the tests count only work done on one thread.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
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
