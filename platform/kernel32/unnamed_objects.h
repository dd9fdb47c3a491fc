// Unnamed events and mutexes: only the handles of the process that made them reach them, so they
// live in its memory and their waits sleep on the process's own primitives until they are
// signalled, released or abandoned (or the wait's time runs out).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/include/wintypes.h"
#include "platform/machine/machine_wait.h"

namespace nrv {

class UnnamedEvent {
public:
    UnnamedEvent(bool manualReset, bool signalled) : manual_(manualReset), signalled_(signalled) {}
    void Set(bool signalled);
    void Pulse();
    // WAIT_OBJECT_0 or WAIT_TIMEOUT.
    DWORD Wait(DWORD timeoutMs);

private:
    std::mutex lock_;
    MachineCondition changed_;
    const bool manual_;
    bool signalled_;
    std::uint64_t pulses_ = 0;  // waiters that began before a pulse see this move
    bool pulseTaken_ = true;    // an auto-reset event's pulse releases one waiter
};

// Made with std::make_shared: the threads that own it hold it weakly, to abandon it as they end.
class UnnamedMutex : public std::enable_shared_from_this<UnnamedMutex> {
public:
    // Owned by the calling thread when `owned`.
    static std::shared_ptr<UnnamedMutex> Make(bool owned);
    // WAIT_OBJECT_0, WAIT_ABANDONED (its owner thread ended holding it) or WAIT_TIMEOUT.
    DWORD Wait(DWORD timeoutMs);
    // ERROR_SUCCESS, or ERROR_NOT_OWNER when the calling thread does not own it.
    DWORD Release();
    // The owner thread ends holding it: the next taker finds it abandoned.
    void Abandon(int thread);

private:
    UnnamedMutex() = default;
    void TakeLocked(int thread);
    std::mutex lock_;
    MachineCondition changed_;
    int owner_ = 0;  // thread key; 0: free
    std::uint32_t recursion_ = 0;
    bool abandoned_ = false;
};

}  // namespace nrv
