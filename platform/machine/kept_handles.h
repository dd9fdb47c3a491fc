// Handles to named events that a process keeps after closing its last one, so that opening the
// event again by name costs it no database transaction. A kept handle still counts in the object
// table (its process's row keeps one), but an object lives only while some live process has a
// handle to it open: a process that finds an object held by kept handles alone ends them with the
// object, as their processes would have by closing them (object_table.cpp). The machine's kept
// handles are a table that every process maps (state/objects-kept); a slot changes hands by one
// atomic exchange, so a process that takes its handle back and another that ends it never both
// succeed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/machine/process_identity.h"

namespace nrv {

// A kept handle as its process knows it: the slot and the word it left there.
struct KeptTicket {
    std::size_t slot = 0;
    std::uint64_t word = 0;
};

// Keeps the handle of PROCESS to OBJECT: false when every slot is taken by a live process.
bool KeepHandle(std::int64_t object, const ProcessKey& process, KeptTicket& ticket);
// Takes a kept handle back, for a handle opened again or closed after all: false when another
// process ended it meanwhile.
bool TakeBackHandle(const KeptTicket& ticket);
// Whether PROCESS keeps a handle to OBJECT.
bool KeepsHandle(std::int64_t object, const ProcessKey& process);

// The kept handles to one object, claimed while the object is ended, so that their processes can
// no longer take them back: given up by Release() once the ending is committed, kept again when
// the claim goes without it.
class KeptHandlesClaim {
public:
    KeptHandlesClaim() = default;
    ~KeptHandlesClaim();
    KeptHandlesClaim(const KeptHandlesClaim&) = delete;
    KeptHandlesClaim& operator=(const KeptHandlesClaim&) = delete;

    // Claims the handles that PROCESSES keep to OBJECT: false, with none claimed, when one of
    // them is kept no longer.
    bool Claim(std::int64_t object, const std::vector<ProcessKey>& processes);
    void Release();

private:
    std::vector<std::pair<std::size_t, std::uint64_t>> claimed_;  // slot, its kept word
};

}  // namespace nrv
