// TESTVER.DLL: a machine DLL for the platform's tests, with a version resource, a few exports and
// an entry that shows each attach and detach.
#include <cstdlib>
#include <string>

#include "platform/include/handles.h"
#include "platform/include/modules.h"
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

namespace {

DWORD g_calls = 0;  // TestVerCalls since the library's attach

}  // namespace

// Appends "A" for an attach and "D" for a detach to the process's TESTVER_ENTRY, when it is set;
// refuses the attach while TESTVER_REFUSE is set.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD reason,
                                                                      LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_calls = 0;
    if (const char* seen = std::getenv("TESTVER_ENTRY")) {
        std::string entries = seen;
        entries += reason == DLL_PROCESS_ATTACH ? "A" : "D";
        setenv("TESTVER_ENTRY", entries.c_str(), 1);
    }
    return reason != DLL_PROCESS_ATTACH || !std::getenv("TESTVER_REFUSE");
}

// How many times it has been called since this load.
extern "C" __attribute__((visibility("default"))) DWORD WINAPI TestVerCalls() {
    return ++g_calls;
}
