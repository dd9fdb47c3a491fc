// Reads a hardware description (the JSON document) into the state the library answers from,
// reporting every field that is wrong with its path and the reason.
#pragma once

#include "peers/hwsim/model/field_reader.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwsim {

// The most items one list of a description holds (8-bit indexes reach 255).
constexpr std::size_t kMaxItems = 256;

HardwareState ReadHardwareState(const Json& doc, Issues& issues);

}  // namespace nrv::hwsim
