// Small records every process of a machine maps from a file of its state directory: the clock,
// the words waiters sleep on. A record stays mapped for the rest of the process, so what a
// caller holds stays good after another machine is selected.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "platform/machine/machine.h"

namespace nrv {

// Maps state/NAME of `machine`, SIZE bytes (new bytes read as zero), and calls `initialise` on
// the record with the file locked, so that the first process to find it unmade makes it alone.
// Throws MachineError.
void* MapSharedRecord(const Machine& machine, const std::string& name, std::size_t size,
                      const std::function<void(void*)>& initialise);

// The record R of whichever machine is asked for, mapped on first use; after that a look-up
// takes no lock.
template <class R>
class SharedRecord {
public:
    SharedRecord(const char* name, void (*initialise)(void*))
        : name_(name), initialise_(initialise) {}

    R& Of(const Machine& machine) {
        const Mapped* mapped = mapped_.load(std::memory_order_acquire);
        if (mapped && mapped->machine == &machine) return *mapped->record;
        std::lock_guard lock(lock_);
        mapped = mapped_.load(std::memory_order_acquire);
        if (mapped && mapped->machine == &machine) return *mapped->record;
        auto* record = static_cast<R*>(MapSharedRecord(machine, name_, sizeof(R), initialise_));
        // Kept for the rest of the process, as the mapping is: another thread may still read it.
        mapped_.store(new Mapped{&machine, record, mapped}, std::memory_order_release);
        return *record;
    }

private:
    struct Mapped {
        const Machine* machine;  // machines, once selected, live as long as the process
        R* record;
        const Mapped* before;  // the machine mapped before, kept with it
    };
    const char* name_;
    void (*initialise_)(void*);
    std::mutex lock_;
    std::atomic<const Mapped*> mapped_{nullptr};
};

}  // namespace nrv
