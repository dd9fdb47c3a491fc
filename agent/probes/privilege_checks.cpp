// The probe's platform and privilege checks: the OS code, whether the user is an administrator,
// whether a default printer exists.
#include "agent/monitor/hardware_probe.h"
#include "agent/probes/platform_checks.h"
#include "framework/dialogs/print_dialog.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/sync_objects.h"

namespace {

constexpr const char* kAdminMutexName = "IsAdminMutex";

}  // namespace

int CHardwareProbe::GetOsVersionCode(int* versionNumber) {
    return QueryOsVersionCode(versionNumber);
}

BOOL CHardwareProbe::IsAdministrator() {
    if (GetPlatformId() == 1 || GetOsVersionCode(nullptr) == 3) return TRUE;
    HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, FALSE, kAdminMutexName);
    if (mutex == nullptr) return FALSE;
    // Anyone may create a mutex of that name first; only one made by an administrator (or
    // LocalSystem) vouches for the user.
    nrv::Identity creator;
    BOOL trusted =
        nrv::GetKernelObjectCreator(mutex, &creator) && (creator.admin || creator.localSystem);
    CloseHandle(mutex);
    return trusted;
}

BOOL CHardwareProbe::HasDefaultPrinter() {
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                   PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    return dialog.GetDefaults();
}
