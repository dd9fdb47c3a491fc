// Where an NRVHCI.DLL takes its answers from: the machine's hardware description, or the files of
// a Linux machine. Both libraries share their exports (peers/hwsim/exports/); each defines
// these for its own source.
#pragma once

#include <memory>

#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwsim {

// The state to answer REQUEST from now; null when the library has nothing to answer from.
std::shared_ptr<const HardwareState> SourceStateFor(const RequestEntry& request);
// NHCIGetVersion's answer: the version stored, or the failure (kNhciNoDescription when the
// library has nothing to answer from).
DWORD SourceVersion(DWORD* version);
// Lets go of what the source read and watches (the library's last FreeLibrary): the next request
// starts afresh.
void ReleaseSource();

}  // namespace nrv::hwsim
