#include "platform/kernel32/unnamed_objects.h"

#include <vector>

#include "platform/include/handles.h"
#include "platform/machine/process_identity.h"

namespace nrv {
namespace {

// The unnamed mutexes the calling thread took: when the thread ends, each it still owns is
// abandoned to the next taker.
class OwnedMutexes {
public:
    ~OwnedMutexes() {
        for (auto& weak : taken_)
            if (auto m = weak.lock()) m->Abandon(thread_);
    }
    void Add(std::weak_ptr<UnnamedMutex> m) {
        // Forget the ones gone, so a thread that takes many in turn keeps a short list.
        std::erase_if(taken_, [](const auto& w) { return w.expired(); });
        taken_.push_back(std::move(m));
    }

private:
    const int thread_ = CurrentThreadKey();
    std::vector<std::weak_ptr<UnnamedMutex>> taken_;
};

thread_local OwnedMutexes t_taken;

}  // namespace

void UnnamedEvent::Set(bool signalled) {
    std::lock_guard lock(lock_);
    signalled_ = signalled;
    if (signalled) changed_.NotifyAll();
}

void UnnamedEvent::Pulse() {
    std::lock_guard lock(lock_);
    ++pulses_;
    pulseTaken_ = false;
    signalled_ = false;
    changed_.NotifyAll();
}

DWORD UnnamedEvent::Wait(DWORD timeoutMs) {
    std::unique_lock lock(lock_);
    const std::uint64_t pulsesAtStart = pulses_;
    bool done = WaitForMachineTime(lock, changed_, MachineDeadline(timeoutMs), [&] {
        bool pulsed = pulses_ > pulsesAtStart;
        if (manual_) return signalled_ || pulsed;
        if (signalled_) {
            signalled_ = false;
            return true;
        }
        if (pulsed && !pulseTaken_) {
            pulseTaken_ = true;
            return true;
        }
        return false;
    });
    return done ? WAIT_OBJECT_0 : static_cast<DWORD>(WAIT_TIMEOUT);
}

std::shared_ptr<UnnamedMutex> UnnamedMutex::Make(bool owned) {
    std::shared_ptr<UnnamedMutex> m(new UnnamedMutex);
    if (owned) {
        std::lock_guard lock(m->lock_);
        m->TakeLocked(CurrentThreadKey());
    }
    return m;
}

void UnnamedMutex::TakeLocked(int thread) {
    if (owner_ == thread) {
        ++recursion_;
        return;
    }
    owner_ = thread;
    recursion_ = 1;
    abandoned_ = false;
    t_taken.Add(weak_from_this());
}

DWORD UnnamedMutex::Wait(DWORD timeoutMs) {
    const int me = CurrentThreadKey();
    std::unique_lock lock(lock_);
    bool wasAbandoned = false;
    bool done = WaitForMachineTime(lock, changed_, MachineDeadline(timeoutMs), [&] {
        if (owner_ != 0 && owner_ != me) return false;
        wasAbandoned = owner_ == 0 && abandoned_;
        TakeLocked(me);
        return true;
    });
    if (!done) return WAIT_TIMEOUT;
    return wasAbandoned ? static_cast<DWORD>(WAIT_ABANDONED) : WAIT_OBJECT_0;
}

DWORD UnnamedMutex::Release() {
    std::lock_guard lock(lock_);
    if (owner_ == 0 || owner_ != CurrentThreadKey()) return ERROR_NOT_OWNER;
    if (--recursion_ == 0) {
        owner_ = 0;
        changed_.NotifyAll();
    }
    return ERROR_SUCCESS;
}

void UnnamedMutex::Abandon(int thread) {
    std::lock_guard lock(lock_);
    if (owner_ != thread) return;
    owner_ = 0;
    recursion_ = 0;
    abandoned_ = true;
    changed_.NotifyAll();
}

}  // namespace nrv
