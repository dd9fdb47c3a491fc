// The client side of the service calls: asking the machine's service control manager, with the
// checks every call shares (the platform kind, the handle, its rights).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/include/winsvc.h"

namespace nrv {

// Sends a request and fills `answer`. Returns the Windows error code: the manager's own,
// ERROR_CALL_NOT_IMPLEMENTED on Windows 95/98, RPC_S_SERVER_UNAVAILABLE when the manager does
// not run or does not answer, ERROR_NOT_READY when there is no machine.
DWORD AskServiceManager(const nlohmann::json& request, nlohmann::json& answer);

// Whether the machine is of the Windows 95/98 kinds, which have no services (false when there is
// no machine: the call then fails on its own).
bool IsWindows9x();

// Sets the last error to `error` and returns the failure value of the call.
BOOL FailWith(DWORD error);

}  // namespace nrv
