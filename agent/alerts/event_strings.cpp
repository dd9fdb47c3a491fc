#include "agent/alerts/event_strings.h"

#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "agent/alerts/alert_locator.h"
#include "agent/alerts/alert_type.h"
#include "agent/alertui/app_string_format.h"
#include "agent/config/alert_settings.h"
#include "agent/devices/battery_info.h"
#include "agent/devices/ide_drive_info.h"
#include "agent/devices/memory_module_info.h"
#include "agent/devices/memory_sockets.h"
#include "agent/devices/monitor_info.h"
#include "agent/devices/pc_card_info.h"
#include "agent/devices/processor_info.h"
#include "agent/devices/scsi_drive_info.h"
#include "agent/devices/system_serial_number.h"
#include "agent/res/string_table.h"
#include "platform/include/machine_time.h"
#include "platform/include/nrv/extensions.h"

namespace {

using Strings = std::vector<std::string>;

std::optional<DWORD> EventIdentifierOf(DWORD type) {
    switch (type) {
        case kAlertDriveNormal:
            return kEventDriveNormal;
        case kAlertDriveFailurePredicted:
            return kEventDriveFailurePredicted;
        case kAlertTemperatureNormal:
            return kEventTemperatureNormal;
        case kAlertTemperatureCritical:
            return kEventTemperatureCritical;
        case kAlertCoverRemoved:
            return kEventCoverRemoved;
        case kAlertScsiStatusChanged:
            return kEventScsiStatusChanged;
        case kAlertEccNormal:
            return kEventEccNormal;
        case kAlertEccExcessiveErrors:
            return kEventEccExcessiveErrors;
        case kAlertMonitorNormal:
            return kEventMonitorNormal;
        case kAlertMonitorThermalFault:
        case kAlertMonitorHardwareFailure:
            return kEventMonitorFault;
        case kAlertMemoryConfigurationChanged:
            return kEventMemoryChanged;
        case kAlertCpuNormal:
            return kEventCpuNormal;
        case kAlertCpuCorrectableErrors:
            return kEventCpuErrors;
        case kAlertUltraAtaCrcErrors:
            return kEventUltraAtaErrors;
        case kAlertBatteryNormal:
            return kEventBatteryNormal;
        case kAlertBatteryCapacityDegraded:
            return kEventBatteryDegraded;
        case kAlertBatteryChargeFailure:
        case kAlertBatteryFailed:
            return kEventBatteryFailure;
        case kAlertPcCardTemperatureSafe:
            return kEventPcCardSafe;
        case kAlertPcCardTemperatureWarning:
            return kEventPcCardWarning;
        case kAlertPcCardTemperatureCritical:
            return kEventPcCardCritical;
        default:
            return std::nullopt;
    }
}

// "%d" and "%ld" as the entries print their numbers.
std::string Decimal(int value) {
    return FormatText("%d", value);
}
std::string LongDecimal(DWORD value) {
    return FormatText("%ld", static_cast<long>(value));
}

// Texts 6001 for a temperature condition and 6000 for any other.
std::string ConditionKind(bool temperature) {
    return LoadAppString(temperature ? IDS_EVENT_TEMPERATURE : IDS_EVENT_HARDWARE);
}

const char* MonitorConditionMnemonic(DWORD conditionCode) {
    switch (conditionCode) {
        case 1:
            return "TMP";
        case 2:
            return "VTG";
        case 4:
            return "CRN";
        case 8:
            return "HDF";
        case 16:
            return "VDF";
        case 32:
            return "IOC";
        default:
            return "";
    }
}

Strings IdeDriveNormal(const AlertDetail& detail) {
    CIdeDriveInfo drive;
    drive.Query(DriveIndexOf(detail.locator));
    return Strings{drive.GetDriveLetters(), drive.GetModel(), drive.GetSerialNumber(),
                   GetSystemSerialNumber()};
}

Strings ScsiDriveNormal(const AlertDetail& detail) {
    CScsiDriveInfo drive;
    drive.Query(PackedScsiAddressOf(detail));
    return Strings{drive.GetDriveLetters(), drive.GetModel(), drive.GetSerialNumber(),
                   GetSystemSerialNumber()};
}

// Also the strings of the Ultra ATA alert.
Strings IdeDriveFailure(const AlertDetail& detail) {
    CIdeDriveInfo drive;
    drive.Query(DriveIndexOf(detail.locator));
    return Strings{
        FormatText("1736-%d", static_cast<int>(drive.GetFailureCode())),
        drive.GetDriveLetters(),
        FormatAppString(IDS_IDE_DRIVE_LOCATION, static_cast<unsigned>(drive.GetController()),
                        static_cast<unsigned>(drive.GetUnit())),
        drive.GetModel(),
        LongDecimal(drive.GetCapacityMB()),
        drive.GetSerialNumber(),
        drive.GetFirmwareRevision(),
        GetSystemSerialNumber()};
}

Strings ScsiDriveFailure(const AlertDetail& detail) {
    CScsiDriveInfo drive;
    drive.Query(PackedScsiAddressOf(detail));
    return Strings{FormatText("6636-%d", static_cast<int>(drive.GetFailureCode())),
                   drive.GetDriveLetters(),
                   FormatAppString(IDS_SCSI_DRIVE_LOCATION, static_cast<unsigned>(drive.GetBus()),
                                   static_cast<unsigned>(drive.GetTarget())),
                   drive.GetModel(),
                   LongDecimal(drive.GetCapacityMB()),
                   drive.GetSerialNumber(),
                   drive.GetFirmwareRevision(),
                   GetSystemSerialNumber()};
}

// The locator refers to the removal time (seconds since 1970), shown in local time. A time the
// calendar cannot show gives empty texts rather than no entry.
std::optional<Strings> CoverRemoved(const AlertDetail& detail) {
    const auto* removed = reinterpret_cast<const DWORD*>(detail.locator);
    if (!removed) return std::nullopt;
    const std::time_t time = *removed;
    const std::tm* local = nrv::MachineLocaltime(&time);
    if (!local) return Strings{"", ""};
    char date[16], clock[16];
    std::strftime(date, sizeof date, "%m/%d/%y", local);
    std::strftime(clock, sizeof clock, "%H:%M:%S", local);
    return Strings{date, clock};
}

Strings ScsiStatusChanged(const AlertDetail& detail) {
    return Strings{Decimal(static_cast<int>(detail.subKind)),
                   Decimal(static_cast<int>(ScsiControllerOf(detail.extra))),
                   Decimal(static_cast<int>(ScsiBusOf(detail.extra))),
                   Decimal(static_cast<int>(ScsiTargetOf(detail.locator)))};
}

Strings EccExcessiveErrors(const AlertDetail& detail) {
    const BYTE socket = static_cast<BYTE>(LocatorBits(detail.locator) & 0xFF);
    CMemoryModuleInfo module;
    module.Query(socket);
    return Strings{Decimal(socket), module.GetSerialNumber(), module.GetFormFactor(),
                   Decimal(static_cast<int>(module.GetSizeMB()))};
}

Strings MonitorFault(const AlertDetail& detail) {
    const DWORD bits = LocatorBits(detail.locator);
    const DWORD condition = bits & 0xFFFF;
    CMonitorInfo monitor;
    monitor.Query(static_cast<BYTE>((bits >> 16) & 0xFF));
    return Strings{ConditionKind(condition == 1), MonitorConditionMnemonic(condition),
                   monitor.GetSerialNumber(), monitor.GetModel(), monitor.GetManufacturer()};
}

// One line of a configuration: text 3507, then text 3508 with the serial number right after it
// when the module has one, then a line feed.
std::string ConfigurationLine(int socket, const CMemoryModuleInfo& module) {
    std::string line =
        FormatAppString(IDS_MEMORY_SOCKET_LINE, socket, static_cast<int>(module.GetSizeMB()),
                        module.GetFormFactor().c_str(), static_cast<int>(module.GetSpeedNs()));
    const std::string serial = module.GetSerialNumber();
    if (!serial.empty()) line += FormatAppString(IDS_MEMORY_SOCKET_SERIAL, serial.c_str());
    return line + "\n";
}

// Every socket the hardware reports, as stored in the confirmed snapshot and as it is now, and
// the sockets the locator marks as changed.
Strings MemoryChanged(const AlertDetail& detail) {
    const DWORD changedMask = LocatorBits(detail.locator);
    std::string changed, previous, current;
    CAlertSettings settings;
    settings.Open();
    ForEachMemorySocket([&](BYTE socket, const CMemoryModuleInfo& now, bool) {
        CMemoryModuleInfo stored;
        settings.ReadMemorySocket(socket, stored);
        if (socket < 32 && (changedMask >> socket) & 1)
            changed += FormatText("%d, ", static_cast<int>(socket));
        previous += ConfigurationLine(socket, stored);
        current += ConfigurationLine(socket, now);
        return true;
    });
    if (!changed.empty()) changed.resize(changed.size() - 2);
    return Strings{changed, previous, current};
}

Strings CpuErrors(const AlertDetail& detail) {
    CProcessorInfo cpu;
    cpu.Query(LocatorBits(detail.locator));
    return Strings{cpu.GetModel(), LongDecimal(cpu.GetSpeedMHz()), Decimal(cpu.GetInfoByte()),
                   Decimal(static_cast<int>(cpu.GetSocket())), GetSystemSerialNumber()};
}

Strings BatteryDegraded(const AlertDetail& detail) {
    CBatteryInfo battery;
    battery.Query(LocatorBits(detail.locator));
    return Strings{Decimal(static_cast<int>(battery.GetIndex() + 1)),
                   Decimal(static_cast<int>(battery.GetLostCapacityPercent())),
                   battery.GetSerialNumber(), GetSystemSerialNumber()};
}

// Also the strings of the battery's return to normal.
Strings BatteryFailure(const AlertDetail& detail) {
    CBatteryInfo battery;
    battery.Query(LocatorBits(detail.locator));
    return Strings{Decimal(static_cast<int>(battery.GetIndex() + 1)), battery.GetSerialNumber(),
                   GetSystemSerialNumber()};
}

// Manufacturer, product and slot for a described card; the slot alone for a card accepted
// without a description; nothing for any other answer.
std::optional<Strings> PcCardTemperature(const AlertDetail& detail) {
    CPcCardInfo card;
    switch (card.Query(LocatorBits(detail.locator))) {
        case kNhciOk:
            return Strings{card.GetManufacturer(), card.GetProductName(),
                           Decimal(static_cast<int>(card.GetSlot()))};
        case kNhciPcCardAccepted:
            return Strings{Decimal(static_cast<int>(card.GetSlot()))};
        default:
            return std::nullopt;
    }
}

// The strings of a type that has an identifier; nullopt when the composition fails.
std::optional<Strings> StringsOf(DWORD type, const AlertDetail* detail) {
    switch (type) {
        case kAlertTemperatureNormal:
        case kAlertTemperatureCritical:
        case kAlertCpuNormal:
            return Strings{};
        default:
            break;
    }
    if (!detail) return std::nullopt;
    const AlertDetail& d = *detail;
    switch (type) {
        case kAlertDriveNormal:
            return d.subKind == kSubKindIdeDrive ? IdeDriveNormal(d) : ScsiDriveNormal(d);
        case kAlertDriveFailurePredicted:
            return d.subKind == kSubKindIdeDrive ? IdeDriveFailure(d) : ScsiDriveFailure(d);
        case kAlertCoverRemoved:
            return CoverRemoved(d);
        case kAlertScsiStatusChanged:
            return ScsiStatusChanged(d);
        case kAlertEccNormal:
            return Strings{Decimal(static_cast<int>(LocatorBits(d.locator) & 0xFF))};
        case kAlertEccExcessiveErrors:
            return EccExcessiveErrors(d);
        case kAlertMonitorNormal:
            return Strings{ConditionKind((LocatorBits(d.locator) & 0xFF) == 1)};
        case kAlertMonitorThermalFault:
        case kAlertMonitorHardwareFailure:
            return MonitorFault(d);
        case kAlertMemoryConfigurationChanged:
            return MemoryChanged(d);
        case kAlertCpuCorrectableErrors:
            return CpuErrors(d);
        case kAlertUltraAtaCrcErrors:
            return IdeDriveFailure(d);
        case kAlertBatteryCapacityDegraded:
            return BatteryDegraded(d);
        case kAlertBatteryNormal:
        case kAlertBatteryChargeFailure:
        case kAlertBatteryFailed:
            return BatteryFailure(d);
        case kAlertPcCardTemperatureSafe:
            return Strings{Decimal(static_cast<int>(LocatorBits(d.locator)))};
        case kAlertPcCardTemperatureWarning:
        case kAlertPcCardTemperatureCritical:
            return PcCardTemperature(d);
        default:
            return Strings{};
    }
}

}  // namespace

SHORT ComposeEventStrings(DWORD type, const AlertDetail* detail, LPSTR** strings, DWORD* eventId) {
    if (!strings || !eventId) return -1;
    *strings = nullptr;
    const std::optional<DWORD> id = EventIdentifierOf(type);
    if (!id) return 0;
    *eventId = *id;
    const std::optional<Strings> texts = StringsOf(type, detail);
    if (!texts) return -1;
    if (texts->empty()) return 0;
    auto* array = new LPSTR[texts->size()];
    std::size_t made = 0;
    try {
        for (; made < texts->size(); ++made) {
            const std::string& text = (*texts)[made];
            array[made] = new char[text.size() + 1];
            std::memcpy(array[made], text.c_str(), text.size() + 1);
        }
    } catch (const std::bad_alloc&) {
        for (std::size_t i = 0; i < made; ++i) delete[] array[i];
        delete[] array;
        throw;
    }
    *strings = array;
    return static_cast<SHORT>(texts->size());
}

void FreeEventStrings(LPSTR* strings, SHORT count) {
    if (count <= 0 || !strings) return;
    for (SHORT i = 0; i < count; ++i) delete[] strings[i];
    delete[] strings;
}
