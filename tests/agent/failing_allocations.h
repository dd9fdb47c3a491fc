// Allocation failures on demand for agent tests: this test program's operator new can be told
// to throw std::bad_alloc at the n-th allocation of the calling thread, or at an allocation of a
// chosen size with a text of the test's choosing, and counts what the thread holds, so a test
// sees that a failed operation gave back what it had taken.
#pragma once

#include <cstddef>
#include <string>

namespace nrvtest {

// The `nth` allocation of this thread from now on (1: the next) fails, once.
void FailAllocation(int nth);
// Cancels a failure that has not happened yet; true when the armed failure did happen.
bool StopFailingAllocations();
// Blocks this thread has allocated with operator new and not yet freed.
std::ptrdiff_t LiveAllocations();

// The `occurrence`-th allocation of exactly `size` bytes made by this thread from now on throws
// a std::bad_alloc whose what() is `text`; later allocations succeed again.
void FailAllocationOfSize(std::size_t size, int occurrence = 1,
                          std::string text = "std::bad_alloc");
// Disarms a failure by size that did not happen.
void CancelAllocationFailure();

}  // namespace nrvtest
