#include "agent/settings/version_line.h"

#include <cstdio>
#include <vector>

#include "agent/alertui/app_string_format.h"
#include "agent/res/string_ids.h"
#include "platform/include/file_time.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/system_info.h"
#include "platform/include/version_info.h"

namespace {

// The FileVersion text of the library's first translation; empty when there is none.
std::string LibraryFileVersion() {
    char path[260 + 16] = {};
    UINT length = GetSystemDirectory(path, 260);
    if (length == 0 || length >= 260) return "";
    std::string file = std::string(path) + "\\nrvhci.dll";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
    if (size == 0) return "";
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfo(file.c_str(), handle, size, block.data())) return "";
    void* translation = nullptr;
    UINT translationSize = 0;
    if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &translation,
                       &translationSize) ||
        translationSize < sizeof(DWORD))
        return "";
    DWORD first = *static_cast<const DWORD*>(translation);
    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\FileVersion",
                  static_cast<unsigned>(first & 0xFFFF), static_cast<unsigned>(first >> 16));
    void* text = nullptr;
    UINT textLength = 0;
    if (!VerQueryValue(block.data(), query, &text, &textLength) || textLength == 0) return "";
    return static_cast<const char*>(text);
}

std::string ProgramPath(DWORD platform) {
    char windows[120 + 32] = {};
    UINT length = GetWindowsDirectory(windows, 120);
    if (length == 0 || length >= 120) return "";
    return std::string(windows) + (platform == 2 ? "\\SYSTEM32\\NRVALERT.EXE" : "\\NrvAlert.exe");
}

// "  M-D-YYYY" of the program file's last write, as stored (UTC); empty when it cannot be read.
std::string ProgramDate(DWORD platform) {
    const std::string path = ProgramPath(platform);
    if (path.empty()) return "";
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    FILETIME written{};
    SYSTEMTIME date{};
    std::string text;
    if (GetFileTime(file, nullptr, nullptr, &written) && FileTimeToSystemTime(&written, &date)) {
        char line[40];
        std::snprintf(line, sizeof line, "  %d-%d-%d", date.wMonth, date.wDay, date.wYear);
        text = line;
    }
    CloseHandle(file);
    return text;
}

}  // namespace

std::string BuildVersionLine(DWORD platform) {
    std::string line = LoadAppString(IDS_VERSION_PAGE);
    const std::string version = LibraryFileVersion();
    if (!version.empty()) line += " " + version;
    return line + ProgramDate(platform);
}
