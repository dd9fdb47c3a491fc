#include "tests/support/wait_until.h"

#include <thread>

namespace nrvtest {

bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds patience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace nrvtest
