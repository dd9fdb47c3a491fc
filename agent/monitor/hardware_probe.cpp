#include "agent/monitor/hardware_probe.h"

#include <array>

#include "agent/devices/system_serial_number.h"
#include "agent/monitor/hardware_fields.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/probes/dmi_service_layer.h"
#include "platform/include/machine_time.h"
#include "platform/include/nrv/extensions.h"

namespace {

// One asked-already flag and answer per cached probe.
struct CachedAnswer {
    bool asked = false;
    BOOL answer = FALSE;
};

enum CachedProbe {
    kTemperature,
    kIde,
    kScsi,
    kEcc,
    kMonitors,
    kCpu,
    kUltraAta,
    kBatteryPcCardSystem,
    kCachedProbeCount
};

std::array<CachedAnswer, kCachedProbeCount> g_cache;

template <class Ask>
BOOL Cached(CachedProbe which, Ask ask) {
    CachedAnswer& entry = g_cache[which];
    if (!entry.asked) {
        entry.answer = ask() ? TRUE : FALSE;
        entry.asked = true;
    }
    return entry.answer;
}

// The IDE record of drive `index`, or false when the library has none.
bool QueryIdeRecord(DWORD index, std::array<BYTE, 118>& record) {
    record.fill(0);
    return HardwareRequest(kNhciIdeRecord, &index, record.data()) == kNhciOk;
}

bool AnyScsiDevice() {
    for (DWORD controller = 0; controller < kMaxScsiControllers; ++controller) {
        BYTE input = static_cast<BYTE>(controller);
        BYTE busCount = 0;
        if (HardwareRequest(kNhciScsiBusCount, &input, &busCount) != kNhciOk) return false;
        for (DWORD bus = 0; bus < busCount; ++bus) {
            for (DWORD target = 0; target < 16; ++target) {
                for (DWORD lun = 0; lun < 8; ++lun) {
                    BYTE address[4] = {static_cast<BYTE>(controller), static_cast<BYTE>(bus),
                                       static_cast<BYTE>(target), static_cast<BYTE>(lun)};
                    DWORD present = 0;
                    if (HardwareRequest(kNhciScsiDevicePresent, address, &present) == kNhciOk &&
                        present != 0)
                        return true;
                }
            }
        }
    }
    return false;
}

bool AnyEccItem() {
    for (DWORD item = 0; item < kMaxEccItems; ++item) {
        BYTE input = static_cast<BYTE>(item);
        BYTE status = 0;
        DWORD result = HardwareRequest(kNhciEccStatus, &input, &status);
        if (result == kNhciNoSuchItem) return false;
        if (result == kNhciOk && status != 1) return true;
    }
    return false;
}

bool AnyMonitor() {
    for (BYTE index = 0; index < 8; ++index) {
        std::array<BYTE, 480> record{};
        if (HardwareRequest(kNhciMonitorRecord, &index, record.data()) != kNhciOk) continue;
        if (ReadDwordAt<128>(record) == 0) continue;
        for (std::size_t condition = 467; condition <= 472; ++condition)
            if (record[condition] != 0) return true;
    }
    return false;
}

bool AnyCpuStatus() {
    for (DWORD cpu = 0; cpu < 4; ++cpu) {
        BYTE status = 0;
        if (HardwareRequest(kNhciCpuStatus, &cpu, &status) == kNhciOk &&
            (status == 2 || status == 3))
            return true;
    }
    return false;
}

}  // namespace

CHardwareProbe::CHardwareProbe() = default;

CHardwareProbe::~CHardwareProbe() = default;

BOOL CHardwareProbe::HasTemperatureSensor() {
    return Cached(kTemperature, [] {
        DWORD status = 0;
        return HardwareRequest(kNhciTemperatureStatus, nullptr, &status) == kNhciOk;
    });
}

BOOL CHardwareProbe::HasIdeDrives() {
    return Cached(kIde, [] {
        // Index 8 is asked too, though the IDE poller watches 0..7 only.
        for (DWORD index = 0; index <= 8; ++index) {
            std::array<BYTE, 118> record;
            if (QueryIdeRecord(index, record) && ReadDwordAt<0>(record) != 0 &&
                ReadDwordAt<25>(record) != 0)
                return true;
        }
        return false;
    });
}

BOOL CHardwareProbe::HasScsiDrives() {
    return Cached(kScsi, AnyScsiDevice);
}

BOOL CHardwareProbe::HasEccMemory() {
    return Cached(kEcc, AnyEccItem);
}

BOOL CHardwareProbe::HasMonitors() {
    return Cached(kMonitors, AnyMonitor);
}

BOOL CHardwareProbe::HasCpuStatus() {
    return Cached(kCpu, AnyCpuStatus);
}

BOOL CHardwareProbe::HasUltraAtaDrives() {
    return Cached(kUltraAta, [] {
        for (DWORD index = 0; index <= 8; ++index) {
            std::array<BYTE, 118> record;
            if (QueryIdeRecord(index, record) && ReadDwordAt<0>(record) != 0 &&
                ReadByteAt<117>(record) == 6)
                return true;
        }
        return false;
    });
}

BOOL CHardwareProbe::HasBatteries() {
    for (DWORD battery = 0; battery < 4; ++battery) {
        BYTE status = 2;
        if (HardwareRequest(kNhciBatteryStatus, &battery, &status) == kNhciOk) return TRUE;
    }
    return FALSE;
}

BOOL CHardwareProbe::HasPcCardSlots() {
    for (DWORD slot = 0; slot < 4; ++slot) {
        WORD exists = 0;
        if (HardwareRequest(kNhciPcCardSlot, &slot, &exists) == kNhciOk && exists != 0) return TRUE;
    }
    return FALSE;
}

BOOL CHardwareProbe::IsBatteryPcCardSystem() {
    return Cached(kBatteryPcCardSystem, [] {
        std::array<BYTE, 129> record{};
        return HardwareRequest(kNhciSystemRecord, nullptr, record.data()) == kNhciOk &&
               ReadByteAt<44>(record) == 2;
    });
}

DWORD CHardwareProbe::GetHoodRemovedTime(DWORD* removedTime) {
    std::array<BYTE, 7> stamp{};
    if (HardwareRequest(kNhciCoverRemovalTime, nullptr, stamp.data()) != kNhciOk) return 7;
    WORD year = ReadWordAt<0>(stamp);
    BYTE month = ReadByteAt<2>(stamp);
    BYTE day = ReadByteAt<3>(stamp);
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return 7;
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = ReadByteAt<4>(stamp);
    local.tm_min = ReadByteAt<5>(stamp);
    local.tm_sec = ReadByteAt<6>(stamp);
    local.tm_isdst = -1;
    *removedTime = static_cast<DWORD>(nrv::MachineMktime(&local));
    return 0;
}

DetectedHardware CHardwareProbe::DetectHardware() {
    DetectedHardware found;
    found.temperatureSensor = HasTemperatureSensor();
    found.ideDrives = HasIdeDrives();
    found.scsiDrives = HasScsiDrives();
    found.eccMemory = HasEccMemory();
    found.monitors = HasMonitors();
    found.cpuStatus = HasCpuStatus();
    found.ultraAtaDrives = HasUltraAtaDrives();
    found.batteries = HasBatteries();
    return found;
}

std::string CHardwareProbe::GetSystemSerialNumber() {
    return ::GetSystemSerialNumber();
}

void CHardwareProbe::ResetCache() {
    g_cache = {};
}
