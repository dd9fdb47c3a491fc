// NRVDMIEV.DLL: the DMI event library. Where the maker's library would raise a DMI event, this
// one records the call in the machine, for `nrvmachine notices` to show.
#include "peers/notices_store/notice_recorder.h"
#include "platform/include/nrv/machine_dll.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/include/wintypes.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1033, 1252]],
  "StringFileInfo": {"040904E4": {
    "CompanyName": "Norvel", "FileDescription": "Norvel DMI event library",
    "FileVersion": "2.05", "InternalName": "NRVDMIEV", "OriginalFilename": "NRVDMIEV.DLL",
    "ProductName": "Norvel DMI instrumentation", "ProductVersion": "2.05"}}})");

NRV_DLL_STATELESS_ENTRY()

// One alert as a DMI event: the AlertType and the argument the agent derived from it. The caller
// removes the arguments.
NRV_DLL_EXPORT BOOL SendDmiEvent(DWORD alertType, DWORD argument) {
    return nrvpeer::RecordNotice("NRVDMIEV.DLL", nrvpeer::NoticeChannel::Dmi, alertType, argument,
                                 std::nullopt)
               ? TRUE
               : FALSE;
}
