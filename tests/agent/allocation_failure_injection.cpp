#include "tests/agent/allocation_failure_injection.h"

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
thread_local std::size_t t_failSize = 0;
thread_local int t_remaining = 0;
// The text outlives the exception: it is kept until the next arming.
thread_local char t_text[1024] = {};

}  // namespace

void* operator new(std::size_t size) {
    if (t_remaining > 0 && size == t_failSize && --t_remaining == 0)
        throw InjectedAllocationFailure(t_text);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace nrvtest {

void FailAllocationOfSize(std::size_t size, int occurrence, std::string text) {
    CancelAllocationFailure();
    text.copy(t_text, sizeof t_text - 1);
    t_text[std::min(text.size(), sizeof t_text - 1)] = '\0';
    t_failSize = size;
    t_remaining = occurrence;
}

void CancelAllocationFailure() { t_remaining = 0; }

}  // namespace nrvtest
