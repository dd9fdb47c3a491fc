// Allocation failures on demand for agent tests: the program's operator new can be told to fail
// one allocation of a chosen size on the calling thread, with a text of the test's choosing.
#pragma once

#include <cstddef>
#include <string>

namespace nrvtest {

// The `occurrence`-th allocation of exactly `size` bytes made by this thread from now on throws
// a std::bad_alloc whose what() is `text`; later allocations succeed again.
void FailAllocationOfSize(std::size_t size, int occurrence = 1,
                          std::string text = "std::bad_alloc");
// Disarms a failure that did not happen.
void CancelAllocationFailure();

}  // namespace nrvtest
