// What the agent does where an allocation fails: the failure's own text, at most 255 characters,
// in a message box like the agent's others; the caller then drops its operation.
#pragma once

#include <cstddef>
#include <new>

inline constexpr std::size_t kAllocationFailureTextLimit = 255;

void ShowAllocationFailure(const std::bad_alloc& failure);
