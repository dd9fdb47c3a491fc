#include "agent/alertui/asset_formatting.h"

#include <initializer_list>

#include "agent/alertui/app_string_format.h"
#include "agent/devices/system_serial_number.h"

namespace {

// The error numbers printed before a drive's failure code.
constexpr int kIdeErrorNumber = 1736;
constexpr int kScsiErrorNumber = 6636;

std::string JoinLines(std::initializer_list<std::string> lines) {
    std::string text;
    bool first = true;
    for (const std::string& line : lines) {
        if (!first) text += '\n';
        text += line;
        first = false;
    }
    return text;
}

std::string SystemSerialNumberLine() {
    return FormatAppString(IDS_SYSTEM_SERIAL_NUMBER, GetSystemSerialNumber().c_str());
}

std::string DriveInfo(int errorNumber, WORD failureCode, const std::string& location,
                      const std::string& model, DWORD capacityMB, const std::string& serial,
                      const std::string& firmware) {
    return JoinLines({
        FormatAppString(IDS_DRIVE_ERROR_NUMBER, errorNumber, static_cast<unsigned>(failureCode)),
        location,
        FormatAppString(IDS_DRIVE_MODEL, model.c_str()),
        FormatAppString(IDS_DRIVE_CAPACITY, static_cast<double>(capacityMB)),
        FormatAppString(IDS_DRIVE_SERIAL_NUMBER, serial.c_str()),
        FormatAppString(IDS_DRIVE_FIRMWARE_REVISION, firmware.c_str()),
        SystemSerialNumberLine(),
    });
}

struct MonitorCondition {
    DWORD bit;
    const char* mnemonic;
};
constexpr MonitorCondition kMonitorConditions[] = {{1, "TMP"}, {2, "VTG"},  {4, "CRN"},
                                                   {8, "HDF"}, {16, "VDF"}, {32, "IOC"}};

std::string ConditionList(DWORD conditionBits) {
    std::string list;
    for (const MonitorCondition& condition : kMonitorConditions) {
        if (conditionBits & condition.bit) {
            if (!list.empty()) list += ", ";
            list += condition.mnemonic;
        }
    }
    return list;
}

}  // namespace

std::string FormatIdeDriveInfo(const CIdeDriveInfo& drive) {
    return DriveInfo(
        kIdeErrorNumber, drive.GetFailureCode(),
        FormatAppString(IDS_IDE_DRIVE_LOCATION, static_cast<unsigned>(drive.GetController()),
                        static_cast<unsigned>(drive.GetUnit())),
        drive.GetModel(), drive.GetCapacityMB(), drive.GetSerialNumber(),
        drive.GetFirmwareRevision());
}

std::string FormatScsiDriveInfo(const CScsiDriveInfo& drive) {
    return DriveInfo(kScsiErrorNumber, drive.GetFailureCode(),
                     FormatAppString(IDS_SCSI_DRIVE_LOCATION, static_cast<unsigned>(drive.GetBus()),
                                     static_cast<unsigned>(drive.GetTarget())),
                     drive.GetModel(), drive.GetCapacityMB(), drive.GetSerialNumber(),
                     drive.GetFirmwareRevision());
}

std::string FormatMemoryModuleInfo(const CMemoryModuleInfo& module, WORD socket) {
    const bool known = socket != kUnknownMemorySocket;
    const std::string number = known ? std::to_string(socket + 1) : "";
    const std::string serial = known ? module.GetSerialNumber() : "";
    const std::string type = known ? module.GetFormFactor() : "";
    const int size = known ? module.GetSizeMB() : 0;
    return JoinLines({
        FormatAppString(IDS_MEMORY_SOCKET, number.c_str()),
        FormatAppString(IDS_MEMORY_SERIAL_NUMBER, serial.c_str()),
        FormatAppString(IDS_MEMORY_TYPE, type.c_str()),
        FormatAppString(IDS_MEMORY_SIZE, size),
    });
}

std::string FormatMonitorInfo(const CMonitorInfo& monitor, DWORD conditionBits) {
    return JoinLines({
        FormatAppString(IDS_MONITOR_ERROR_CODE, ConditionList(conditionBits).c_str()),
        FormatAppString(IDS_MONITOR_SERIAL_NUMBER, monitor.GetSerialNumber().c_str()),
        FormatAppString(IDS_MONITOR_MODEL, monitor.GetModel().c_str()),
        FormatAppString(IDS_MONITOR_MANUFACTURER, monitor.GetManufacturer().c_str()),
    });
}

std::string FormatProcessorInfo(const CProcessorInfo& processor) {
    const std::string stepping =
        FormatText("0x%2X", static_cast<unsigned>(processor.GetStepping()));
    const std::string socket = std::to_string(processor.GetSocket());
    return JoinLines({
        FormatAppString(IDS_CPU_MODEL, processor.GetModel().c_str()),
        FormatAppString(IDS_CPU_SPEED, static_cast<int>(processor.GetSpeedMHz())),
        FormatAppString(IDS_CPU_STEPPING, stepping.c_str()),
        FormatAppString(IDS_CPU_SOCKET, socket.c_str()),
        SystemSerialNumberLine(),
    });
}

std::string FormatBatteryInfo(const CBatteryInfo& battery, bool withLostCapacity) {
    std::string text =
        FormatAppString(IDS_BATTERY_NUMBER, static_cast<int>(battery.GetIndex() + 1));
    if (withLostCapacity) {
        text += '\n';
        text += FormatAppString(IDS_BATTERY_LOST_CAPACITY,
                                static_cast<int>(battery.GetLostCapacityPercent()));
    }
    text += '\n';
    text += FormatAppString(IDS_BATTERY_SERIAL_NUMBER, battery.GetSerialNumber().c_str());
    text += '\n';
    text += SystemSerialNumberLine();
    return text;
}

std::string FormatPcCardInfo(const CPcCardInfo& card) {
    return JoinLines({
        FormatAppString(IDS_PCCARD_MANUFACTURER, card.GetManufacturer().c_str()),
        FormatAppString(IDS_PCCARD_PRODUCT, card.GetProductName().c_str()),
        FormatAppString(IDS_PCCARD_SLOT, static_cast<int>(card.GetSlot())),
    });
}
