// Where an NRVHCI.DLL takes its answers from: the machine's hardware description, or the files of
// a Linux machine. Both libraries share their two exports (peers/hwsim/exports/); each defines
// these two for its own source.
#pragma once

#include <memory>

#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwsim {

// The state to answer REQUEST from now; null when the library has nothing to answer from.
std::shared_ptr<const HardwareState> SourceStateFor(const RequestEntry& request);
// NHCIGetVersion's answer: the version stored, or the failure (kNhciNoDescription when the
// library has nothing to answer from).
DWORD SourceVersion(DWORD* version);

}  // namespace nrv::hwsim
