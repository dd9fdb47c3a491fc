// The machine's append-only stores (the event log, the notice record, the printer's spool, the
// shell's log) each move a word of the machine's mapped state (state/STORE-changed) after every
// record they take, so a reader that follows one sleeps until there is something new to read.
#pragma once

#include "platform/base/futex_word.h"

namespace nrv {

inline constexpr const char* kEventLogStore = "eventlog";
inline constexpr const char* kNoticesStore = "notices";
inline constexpr const char* kSpoolStore = "spool";
inline constexpr const char* kShellStore = "shell";

// The word of STORE ("eventlog", "notices", "spool", "shell") on the current machine. Throws
// MachineError when the machine's state cannot be mapped.
FutexWord StoreChanges(const char* store);
// After a record was added to STORE: wakes its followers.
void NoteStoreChanged(const char* store);

}  // namespace nrv
