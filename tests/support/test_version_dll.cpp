// TESTVER.DLL: a machine DLL for the platform's tests, with a version resource and two exports.
#include "platform/include/handles.h"
#include "platform/include/nrv/version_resource.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1046, 1252], [1033, 1200]],
                         "StringFileInfo": {
                           "041604E4": {"FileVersion": "4.36", "CompanyName": "Norvel Indústria"},
                           "040904B0": {"FileVersion": "4.36 en"}}})");

extern "C" __attribute__((visibility("default"))) DWORD WINAPI TestVerAnswer() {
    return 436;
}

// Fails as a platform call does: the last error it sets is the caller's, since the DLL and the
// program share one platform layer.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI TestVerFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}
