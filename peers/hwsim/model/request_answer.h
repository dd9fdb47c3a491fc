// Answers one request of the hardware interface from a state: the result code, and the output
// written only when the result says it is valid.
#pragma once

#include <cstdint>

#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwsim {

// The checks of the calling contract, in their order: kNhciOk with `req` set when the call may
// be answered, else the failure to return (nothing is written).
DWORD CheckRequestCall(DWORD reserved, DWORD requestClass, DWORD function, DWORD outputSize,
                       const void* input, const void* output, const RequestEntry*& req);

// `input` holds the bytes req.input names (not read for requests without input); `output`
// holds req.outputSize bytes. Bytes beyond what the answer writes keep what the caller put there.
DWORD AnswerRequest(const HardwareState& state, const RequestEntry& req, const std::uint8_t* input,
                    std::uint8_t* output);

// NHCIGetVersion: stores the version unless a result is injected for "version".
DWORD AnswerVersion(const HardwareState& state, DWORD* version);

}  // namespace nrv::hwsim
