// NRVAGENT.DLL: the SNMP agent extension. Where the maker's library would send traps, this one
// records every notice and test trap in the machine, for `nrvmachine notices` to show.
#include <cstddef>
#include <optional>
#include <string_view>

#include "peers/notices_store/notice_recorder.h"
#include "platform/include/version_resource.h"
#include "platform/include/wintypes.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1033, 1252]],
  "StringFileInfo": {"040904E4": {
    "CompanyName": "Norvel", "FileDescription": "Norvel SNMP agent extension",
    "FileVersion": "3.20", "InternalName": "NRVAGENT", "OriginalFilename": "NRVAGENT.DLL",
    "ProductName": "Norvel SNMP agent", "ProductVersion": "3.20"}}})");

namespace {

constexpr const char* kModuleName = "NRVAGENT.DLL";
// The alert whose SNMP value is the address of its summary text (memory configuration changed).
constexpr DWORD kMemoryConfigurationChanged = 12;
// Texts are read up to their terminating zero but never beyond this many bytes, so a text
// without one costs a cut record, not a read through the caller's memory.
constexpr std::size_t kMaxTextBytes = 4096;

std::optional<std::string_view> TextAt(LPCSTR text) {
    if (!text) return std::nullopt;
    std::size_t length = 0;
    while (length < kMaxTextBytes && text[length] != '\0') ++length;
    return std::string_view(text, length);
}

}  // namespace

// The alert notice: the AlertType and its SNMP value. The value travels in a pointer-sized
// word because for code 12 it is the address of the summary text.
extern "C" BOOL WINAPI SnmpExtensionNotify(DWORD alertType, DWORD_PTR snmpValue) {
    std::optional<std::string_view> text;
    if (alertType == kMemoryConfigurationChanged)
        text = TextAt(reinterpret_cast<LPCSTR>(snmpValue));
    return nrvpeer::RecordNotice(kModuleName, nrvpeer::NoticeChannel::Snmp, alertType, snmpValue,
                                 text)
               ? TRUE
               : FALSE;
}

// The test trap of the settings console: the address of a zero-terminated text; the caller
// removes the argument.
extern "C" BOOL NrvGenericTrap(LPCSTR text) {
    return nrvpeer::RecordNotice(kModuleName, nrvpeer::NoticeChannel::SnmpTest, 0, 0, TextAt(text))
               ? TRUE
               : FALSE;
}
