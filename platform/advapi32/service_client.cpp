#include "platform/advapi32/service_client.h"

#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/machine/machine.h"
#include "platform/machine/service_manager_link.h"
#include "platform/machine/service_protocol.h"

namespace nrv {

bool IsWindows9x() {
    try {
        return !IsNtKind(Machine::Current().Settings().platform);
    } catch (...) {
        return false;
    }
}

DWORD AskServiceManager(const nlohmann::json& request, nlohmann::json& answer) {
    try {
        if (!IsNtKind(Machine::Current().Settings().platform)) return ERROR_CALL_NOT_IMPLEMENTED;
    } catch (...) {
        return CodeOfCurrentFailure(ApiFamily::Other);
    }
    auto reply = CallServiceManager(request);
    if (!reply) return RPC_S_SERVER_UNAVAILABLE;
    answer = std::move(*reply);
    return NumberField(answer, "error", ERROR_SUCCESS);
}

BOOL FailWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace nrv
