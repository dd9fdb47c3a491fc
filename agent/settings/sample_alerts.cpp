#include "agent/settings/sample_alerts.h"

#include <initializer_list>

#include "agent/alertui/app_string_format.h"

namespace {

enum class SampleDevice {
    kNone,
    kIdeDrive,
    kScsiDrive,
    kMemoryModule,
    kMonitorThermal,
    kMonitorHardware,
    kMemoryConfiguration,
    kCpu,
    kBatteryWithLostCapacity,
    kBattery,
    kPcCardSlot,
    kPcCard,
};

struct SampleAlert {
    UINT titleId;     // the line of the alert settings page
    UINT alertTitle;  // the window's notification title
    UINT message;
    bool messageNamesDrives;  // the message holds the drive letters' %s
    SampleDevice device;
};

constexpr SampleAlert kSamples[] = {
    {5100, 3000, 3001, false, SampleDevice::kNone},
    {5101, 3100, 3101, true, SampleDevice::kIdeDrive},
    {5102, 3100, 3101, true, SampleDevice::kScsiDrive},
    {5103, 3200, 3201, false, SampleDevice::kMemoryModule},
    {5104, 3300, 3301, false, SampleDevice::kMonitorThermal},
    {5105, 3400, 3401, false, SampleDevice::kMonitorHardware},
    {5106, 3500, 3501, false, SampleDevice::kMemoryConfiguration},
    {5107, 3600, 3601, false, SampleDevice::kCpu},
    {5108, 3700, 3701, true, SampleDevice::kIdeDrive},
    {5109, 3800, 3801, false, SampleDevice::kBatteryWithLostCapacity},
    {5110, 3900, 3901, false, SampleDevice::kBattery},
    {5111, 4000, 4001, false, SampleDevice::kBattery},
    {5112, 8000, 8001, false, SampleDevice::kPcCardSlot},
    {5113, 8010, 8011, false, SampleDevice::kPcCard},
    {5114, 8020, 8021, false, SampleDevice::kPcCard},
};

constexpr const char* kSampleDriveLetters = "C:";
constexpr const char* kSampleSerialNumber = "123456789";
constexpr const char* kSampleSystemSerialNumber = "987654321";

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\n";
        text += line;
    }
    return text;
}

std::string DriveSample(int errorNumber, UINT locationId, const char* model) {
    return Lines({FormatAppString(IDS_DRIVE_ERROR_NUMBER, errorNumber, 0u),
                  FormatAppString(locationId, 0u, 0u), FormatAppString(IDS_DRIVE_MODEL, model),
                  FormatAppString(IDS_DRIVE_CAPACITY, 500.0),
                  FormatAppString(IDS_DRIVE_SERIAL_NUMBER, kSampleSerialNumber),
                  FormatAppString(IDS_DRIVE_FIRMWARE_REVISION, "12345"),
                  FormatAppString(IDS_SYSTEM_SERIAL_NUMBER, kSampleSystemSerialNumber)});
}

std::string MonitorSample(const char* errorCodes) {
    return Lines({FormatAppString(IDS_MONITOR_ERROR_CODE, errorCodes),
                  FormatAppString(IDS_MONITOR_SERIAL_NUMBER, kSampleSerialNumber),
                  FormatAppString(IDS_MONITOR_MODEL, "12345"),
                  FormatAppString(IDS_MONITOR_MANUFACTURER, "NRV")});
}

// The previous configuration (one module and its serial number, then an empty line) and the
// current one, each ending in a line feed.
std::string MemoryConfigurationSample() {
    return LoadAppString(IDS_MEMORY_PREVIOUS_CONFIGURATION) +
           FormatAppString(IDS_MEMORY_SOCKET_LINE, 1, 16, "DIMM", 70) + ", " +
           FormatAppString(IDS_MEMORY_SOCKET_SERIAL, kSampleSerialNumber) + "\n" + "\n" +
           LoadAppString(IDS_MEMORY_CURRENT_CONFIGURATION) +
           FormatAppString(IDS_MEMORY_SOCKET_LINE, 1, 4, "SIMM", 60) + "\n";
}

std::string BatterySample(bool withLostCapacity) {
    std::string text = FormatAppString(IDS_BATTERY_NUMBER, 0);
    if (withLostCapacity) text += "\n" + FormatAppString(IDS_BATTERY_LOST_CAPACITY, 80);
    return text + "\n" +
           Lines({FormatAppString(IDS_BATTERY_SERIAL_NUMBER, kSampleSerialNumber),
                  FormatAppString(IDS_SYSTEM_SERIAL_NUMBER, kSampleSystemSerialNumber)});
}

std::string SampleAssetInfo(SampleDevice device) {
    switch (device) {
        case SampleDevice::kNone:
            return {};
        case SampleDevice::kIdeDrive:
            return DriveSample(1736, IDS_IDE_DRIVE_LOCATION, "IDE MODEL");
        case SampleDevice::kScsiDrive:
            return DriveSample(6636, IDS_SCSI_DRIVE_LOCATION, "SCSI MODEL");
        case SampleDevice::kMemoryModule:
            return Lines({FormatAppString(IDS_MEMORY_SOCKET, FormatText("%d", 1).c_str()),
                          FormatAppString(IDS_MEMORY_SERIAL_NUMBER, kSampleSerialNumber),
                          FormatAppString(IDS_MEMORY_TYPE, "DIMM"),
                          FormatAppString(IDS_MEMORY_SIZE, 16)});
        case SampleDevice::kMonitorThermal:
            return MonitorSample("TMP");
        case SampleDevice::kMonitorHardware:
            return MonitorSample("VTG, CRN, HDF, VDF, IOC");
        case SampleDevice::kMemoryConfiguration:
            return MemoryConfigurationSample();
        case SampleDevice::kCpu:
            return Lines(
                {FormatAppString(IDS_CPU_MODEL, "CPU Model"), FormatAppString(IDS_CPU_SPEED, 566),
                 FormatAppString(IDS_CPU_STEPPING, "0x05"), FormatAppString(IDS_CPU_SOCKET, "1"),
                 FormatAppString(IDS_SYSTEM_SERIAL_NUMBER, kSampleSystemSerialNumber)});
        case SampleDevice::kBatteryWithLostCapacity:
            return BatterySample(true);
        case SampleDevice::kBattery:
            return BatterySample(false);
        case SampleDevice::kPcCardSlot:
            return FormatAppString(IDS_PCCARD_SLOT, 1);
        case SampleDevice::kPcCard:
            return Lines({FormatAppString(IDS_PCCARD_MANUFACTURER, "Norvel Computer Corp."),
                          FormatAppString(IDS_PCCARD_PRODUCT, "PCMCIA 28800 FAX/DATA MODEM"),
                          FormatAppString(IDS_PCCARD_SLOT, 1)});
    }
    return {};
}

}  // namespace

std::optional<SampleAlertTexts> ComposeSampleAlert(UINT titleId) {
    for (const SampleAlert& sample : kSamples) {
        if (sample.titleId != titleId) continue;
        SampleAlertTexts texts;
        texts.title = FormatText("%s - %s", LoadAppString(IDS_TEST_BUTTON_DEMO).c_str(),
                                 LoadAppString(sample.alertTitle).c_str());
        texts.message = sample.messageNamesDrives
                            ? FormatAppString(sample.message, kSampleDriveLetters)
                            : LoadAppString(sample.message);
        texts.assetInfo = SampleAssetInfo(sample.device);
        return texts;
    }
    return std::nullopt;
}
