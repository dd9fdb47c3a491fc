// How a machine DLL carries its message table (identifier to text, as event message files and
// FormatMessage use it), and how the platform reads one.
//
// A module defines one exported, zero-terminated JSON text named `nrv_message_table`:
//
//   NRV_MESSAGE_TABLE(R"({"Language": 1046,
//                         "Messages": {"0x800203E8": "A temperatura voltou ao normal.",
//                                      "1": "Alerta de hardware"}})");
//
// "Language" is the table's language identifier (0: neutral, for any language). "Messages" maps
// each identifier, written in decimal or as 0x and hexadecimal digits (32 bits), to its text.
// Texts are UTF-8 as JSON has them and must have a Windows-1252 form; the reader hands them out
// in Windows-1252. A text is used exactly as it stands (no line break is added): %1, %2, ...
// are its insertion places and the other FormatMessage escapes apply (%n, %%, ...).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/include/wintypes.h"

#define NRV_MESSAGE_TABLE(json) \
    extern "C" __attribute__((visibility("default"), used)) const char nrv_message_table[] = json

// The symbol the readers look for.
#define NRV_MESSAGE_TABLE_SYMBOL "nrv_message_table"

namespace nrv {

struct MessageTable {
    WORD language = 0;
    std::map<DWORD, std::string> texts;  // Windows-1252
};

// Parses the exported text. Returns false and says why in `error` for a text that is not of the
// form above (not JSON, a bad or repeated identifier, a text without a Windows-1252 form).
bool ParseMessageTable(const char* json, MessageTable& table, std::string& error);

// Reads the message table of the module file `windowsPath` from the file, without loading it
// (as the event viewer reads a message file). A bare name is searched as LoadLibrary searches.
// Returns ERROR_SUCCESS; ERROR_FILE_NOT_FOUND when there is no such file; ERROR_ACCESS_DENIED
// for a path leading out of the machine or a file that cannot be read; ERROR_BAD_FORMAT when it
// is not a module; ERROR_RESOURCE_TYPE_NOT_FOUND when it carries no message table;
// ERROR_INVALID_DATA when its table is damaged.
DWORD ReadMessageTableFile(const std::string& windowsPath, MessageTable& table);

}  // namespace nrv
