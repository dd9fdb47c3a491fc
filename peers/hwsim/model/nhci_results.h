// Result codes of NHCIRequest and NHCIGetVersion. 0, 1 and 10 are the contract's own; the
// failures 2..6 are this library's, chosen apart from them so a caller can tell them apart.
#pragma once

#include "platform/include/wintypes.h"

namespace nrv::hwsim {

constexpr DWORD kNhciOk = 0;
constexpr DWORD kNhciNoSuchItem = 1;          // also ends an enumeration
constexpr DWORD kNhciNoCardDescription = 10;  // PC Card slot without a card description
constexpr DWORD kNhciUnknownRequest = 2;      // class/function the library does not answer
constexpr DWORD kNhciWrongOutputSize = 3;     // output size is not the request's
constexpr DWORD kNhciMissingBuffer = 4;       // null input where one is needed, or null output
constexpr DWORD kNhciReservedNotZero = 5;     // the first argument must be 0
constexpr DWORD kNhciNoDescription = 6;  // no machine, or its description is missing or invalid

}  // namespace nrv::hwsim
