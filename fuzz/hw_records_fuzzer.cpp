// Hardware records as the agent reads them: whatever bytes and result the hardware interface
// library answers, each device class decodes them within its record.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "agent/devices/battery_info.h"
#include "agent/devices/ide_drive_info.h"
#include "agent/devices/memory_module_info.h"
#include "agent/devices/monitor_info.h"
#include "agent/devices/pc_card_info.h"
#include "agent/devices/processor_info.h"
#include "agent/devices/scsi_drive_info.h"
#include "agent/monitor/hardware_interface.h"

namespace {

const std::uint8_t* g_data = nullptr;
std::size_t g_left = 0;

// The library's answer: the first byte is the result, then as many record bytes as are left.
DWORD WINAPI FuzzedRequest(DWORD, DWORD, DWORD, DWORD outputSize, LPCVOID, LPVOID output) {
    if (g_left == 0) return 1;
    const DWORD result = *g_data % 4;
    ++g_data, --g_left;
    const std::size_t n = g_left < outputSize ? g_left : outputSize;
    std::memcpy(output, g_data, n);
    g_data += n, g_left -= n;
    return result;
}

DWORD WINAPI FuzzedVersion(LPDWORD version) {
    *version = kNhciRequiredVersion;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_data = data, g_left = size;
    SetHardwareInterface(FuzzedVersion, FuzzedRequest);
    std::size_t seen = 0;
    CIdeDriveInfo ide;
    if (ide.Query(0))
        seen += ide.GetModel().size() + ide.GetSerialNumber().size() +
                ide.GetFirmwareRevision().size() + ide.GetDriveLetters().size();
    CScsiDriveInfo scsi;
    if (scsi.Query(0))
        seen += scsi.GetModel().size() + scsi.GetSerialNumber().size() +
                scsi.GetFirmwareRevision().size() + scsi.GetDriveLetters().size();
    CMemoryModuleInfo memory;
    if (memory.Query(0) == kNhciOk)
        seen += memory.GetFormFactor().size() + memory.GetSerialNumber().size();
    CMonitorInfo monitor;
    if (monitor.Query(0))
        seen += monitor.GetModel().size() + monitor.GetSerialNumber().size() +
                monitor.GetManufacturer().size();
    CBatteryInfo battery;
    if (battery.Query(0))
        seen += battery.GetSerialNumber().size() + battery.GetLostCapacityPercent();
    CPcCardInfo card;
    if (card.Query(0) == kNhciOk)
        seen += card.GetManufacturer().size() + card.GetProductName().size();
    CProcessorInfo cpu;
    if (cpu.Query(0)) seen += cpu.GetModel().size() + cpu.GetSpeedMHz();
    SetHardwareInterface(nullptr, nullptr);
    return seen == static_cast<std::size_t>(-1);
}
