#include "agent/alertui/memory_change_formatting.h"

#include "agent/alertui/app_string_format.h"
#include "agent/config/alert_settings.h"
#include "agent/devices/memory_sockets.h"

namespace {

// Calls `describe` with each reported socket, its stored module and its current module.
template <class Describe>
void ForEachStoredAndCurrentModule(Describe describe) {
    CAlertSettings settings;
    settings.Open();
    ForEachMemorySocket([&](BYTE socket, const CMemoryModuleInfo& current, bool) {
        CMemoryModuleInfo stored;
        settings.ReadMemorySocket(socket, stored);
        describe(socket, stored, current);
        return true;
    });
}

std::string DialogLine(int number, const CMemoryModuleInfo& module) {
    std::string line =
        FormatAppString(IDS_MEMORY_SOCKET_LINE, number, static_cast<int>(module.GetSizeMB()),
                        module.GetFormFactor().c_str(), static_cast<int>(module.GetSpeedNs()));
    // An empty socket shows its number only.
    if (module.GetSizeMB() == 0) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) line.resize(colon + 1);
    }
    const std::string serial = module.GetSerialNumber();
    if (!serial.empty()) line += ", " + FormatAppString(IDS_MEMORY_SOCKET_SERIAL, serial.c_str());
    return line + "\n";
}

std::string SummaryLine(int number, const CMemoryModuleInfo& module) {
    if (module.GetSizeMB() == 0) return FormatText("%d: Empty", number) + "\n";
    std::string line = FormatText("%d: %d MB, %d ns", number, static_cast<int>(module.GetSizeMB()),
                                  static_cast<int>(module.GetSpeedNs()));
    const std::string serial = module.GetSerialNumber();
    if (!serial.empty()) line += ", " + serial;
    return line + "\n";
}

}  // namespace

std::string FormatMemoryChange() {
    std::string previous = LoadAppString(IDS_MEMORY_PREVIOUS_CONFIGURATION);
    std::string current = LoadAppString(IDS_MEMORY_CURRENT_CONFIGURATION);
    ForEachStoredAndCurrentModule(
        [&](BYTE socket, const CMemoryModuleInfo& stored, const CMemoryModuleInfo& now) {
            previous += DialogLine(socket + 1, stored);
            current += DialogLine(socket + 1, now);
        });
    return previous + "\n" + current;
}

std::string FormatMemoryChangeSummary() {
    std::string previous = "Prev:\n";
    std::string current = "Curr:\n";
    ForEachStoredAndCurrentModule(
        [&](BYTE socket, const CMemoryModuleInfo& stored, const CMemoryModuleInfo& now) {
            previous += SummaryLine(socket + 1, stored);
            current += SummaryLine(socket + 1, now);
        });
    return "Memory configuration change.  The following have changed:\n" + previous + "\n" +
           current;
}
