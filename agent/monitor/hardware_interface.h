// The hardware interface library (NRVHCI.DLL) as the agent calls it: its exports, results and
// requests, and the process-wide link to the loaded library through which every unit asks it.
#pragma once

#include "platform/include/wintypes.h"

// The library's exports, by name, in the standard Windows calling convention.
typedef DWORD(WINAPI* NhciGetVersionFn)(LPDWORD version);
typedef DWORD(WINAPI* NhciRequestFn)(DWORD reserved, DWORD requestClass, DWORD function,
                                     DWORD outputSize, LPCVOID input, LPVOID output);

inline constexpr const char* kNhciLibraryName = "NRVHCI.DLL";
inline constexpr const char* kNhciGetVersionExport = "NHCIGetVersion";
inline constexpr const char* kNhciRequestExport = "NHCIRequest";
// High word major, low word minor: 4.36. Start-up accepts no other version.
inline constexpr DWORD kNhciRequiredVersion = 0x40024;

// Request results.
inline constexpr DWORD kNhciOk = 0;
inline constexpr DWORD kNhciNoSuchItem = 1;       // also ends an enumeration
inline constexpr DWORD kNhciPcCardAccepted = 10;  // PC Card answers that are valid all the same

// One request of the library: what it asks for, how many bytes it writes and how many it reads.
struct NhciRequest {
    DWORD requestClass;
    DWORD function;
    DWORD outputSize;
    DWORD inputSize;  // 0 none, 1 an 8-bit index, 4 a 32-bit index or a SCSI address
};

// Every request the agent makes. A SCSI address is four bytes: controller, bus, target, LUN.
inline constexpr NhciRequest kNhciCpuRecord{0x00, 0x00, 233, 4};
inline constexpr NhciRequest kNhciCpuStatus{0x00, 0x8B, 1, 4};
inline constexpr NhciRequest kNhciIdeRecord{0x05, 0x00, 118, 4};
inline constexpr NhciRequest kNhciMemoryModuleRecord{0x06, 0x00, 232, 1};
inline constexpr NhciRequest kNhciEccStatus{0x06, 0x04, 1, 1};
inline constexpr NhciRequest kNhciSystemRecord{0x0E, 0x00, 129, 0};
inline constexpr NhciRequest kNhciSystemSerialNumber{0x0E, 0x1B, 17, 0};
inline constexpr NhciRequest kNhciTemperatureStatus{0x13, 0x00, 4, 0};
inline constexpr NhciRequest kNhciMonitorRecord{0x14, 0x00, 480, 1};
inline constexpr NhciRequest kNhciScsiBusCount{0x15, 0x72, 1, 1};
inline constexpr NhciRequest kNhciCoverRemovalTime{0x1B, 0x00, 7, 0};
inline constexpr NhciRequest kNhciScsiIdentification{0x1E, 0x00, 121, 4};
inline constexpr NhciRequest kNhciScsiDevicePresent{0x1E, 0x6F, 4, 4};
inline constexpr NhciRequest kNhciScsiRecord{0x1F, 0x00, 81, 4};
inline constexpr NhciRequest kNhciBatteryRecord{0x23, 0x00, 147, 4};
inline constexpr NhciRequest kNhciBatteryStatus{0x23, 0x8F, 1, 4};
inline constexpr NhciRequest kNhciPcCardRecord{0x2A, 0x00, 376, 4};
inline constexpr NhciRequest kNhciPcCardSlot{0x2A, 0x16E, 2, 4};
inline constexpr NhciRequest kNhciPcCardThermalStatus{0x2A, 0x175, 1, 4};

// Installs the loaded library's exports for the whole process (the application object after it
// loads and checks the library; tests with an in-process fake). Null pointers unload it.
void SetHardwareInterface(NhciGetVersionFn getVersion, NhciRequestFn request);
bool IsHardwareInterfaceLoaded();

// NHCIGetVersion through the installed library; ERROR_MOD_NOT_FOUND when none is loaded.
DWORD HardwareGetVersion(LPDWORD version);

// NHCIRequest through the installed library. The caller zeroes or presets `output`, which must
// hold `outputSize` bytes. Without a library the answer is kNhciNoSuchItem and `output` is left
// alone: to every caller there is then no such hardware, and every enumeration ends.
DWORD HardwareRequest(DWORD requestClass, DWORD function, DWORD outputSize, LPCVOID input,
                      LPVOID output);
DWORD HardwareRequest(const NhciRequest& request, LPCVOID input, LPVOID output);
