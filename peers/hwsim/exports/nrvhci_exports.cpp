// NRVHCI.DLL's exports, the same in each form of the library: the calling contract checked, then
// the request answered from the library's source (peers/hwsim/model/hardware_source.h).
#include <cstdint>

#include "peers/hwsim/model/hardware_source.h"
#include "peers/hwsim/model/nhci_results.h"
#include "peers/hwsim/model/request_answer.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/machine_dll.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/include/wintypes.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1046, 1252]],
  "StringFileInfo": {"041604E4": {"FileVersion": "4.36",
                                  "FileDescription": "Biblioteca de interface de hardware",
                                  "OriginalFilename": "NRVHCI.DLL"}}})");

using namespace nrv::hwsim;

// The last FreeLibrary lets go of the source's description and watch; the next load reads anew.
NRV_DLL_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) ReleaseSource();
    return TRUE;
}

NRV_DLL_EXPORT DWORD WINAPI NHCIGetVersion(LPDWORD version) {
    if (!version) return kNhciMissingBuffer;
    try {
        return SourceVersion(version);
    } catch (...) {
        return kNhciNoDescription;
    }
}

NRV_DLL_EXPORT DWORD WINAPI NHCIRequest(DWORD reserved, DWORD requestClass, DWORD function,
                                        DWORD outputSize, LPVOID input, LPVOID output) {
    const RequestEntry* req = nullptr;
    DWORD checked =
        CheckRequestCall(reserved, requestClass, function, outputSize, input, output, req);
    if (checked != kNhciOk) return checked;
    try {
        auto state = SourceStateFor(*req);
        if (!state) return kNhciNoDescription;
        return AnswerRequest(*state, *req, static_cast<const std::uint8_t*>(input),
                             static_cast<std::uint8_t*>(output));
    } catch (...) {
        return kNhciNoDescription;
    }
}
