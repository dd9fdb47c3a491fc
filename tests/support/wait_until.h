// The one bounded wait of the tests: polls a condition for at most some real time.
#pragma once

#include <chrono>
#include <functional>

namespace nrvtest {

// Polls `ready` every few milliseconds; true once it holds, false after `patience` of real time.
bool WaitUntil(const std::function<bool()>& ready,
               std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace nrvtest
