// Allocation failures on demand for agent tests: this test program's operator new can be told
// to throw std::bad_alloc at the n-th allocation of the calling thread, and counts what the
// thread holds, so a test sees that a failed operation gave back what it had taken.
#pragma once

#include <cstddef>

namespace nrvtest {

// The `nth` allocation of this thread from now on (1: the next) fails, once.
void FailAllocation(int nth);
// Cancels a failure that has not happened yet; true when the armed failure did happen.
bool StopFailingAllocations();
// Blocks this thread has allocated with operator new and not yet freed.
std::ptrdiff_t LiveAllocations();

}  // namespace nrvtest
