// Windows paths on the machine: "C:\..." maps into the machine's drive directory without regard
// to case, and nothing may lead out of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

// Maps a Windows path (drive-absolute, or relative to the process's current directory; either
// separator) to the host file it names. Existing components are matched without regard to case;
// missing ones are taken as written. Returns ERROR_SUCCESS, ERROR_ACCESS_DENIED for a path that
// would leave the machine (by "..", or by a link that points outside), ERROR_PATH_NOT_FOUND for
// another drive, ERROR_INVALID_NAME for an empty or malformed name.
DWORD ResolveWindowsPath(const std::string& windowsPath, std::filesystem::path& hostPath);

// The Windows path of a host file inside the machine's drive, or nullopt when it lies outside.
std::optional<std::string> WindowsPathOf(const std::filesystem::path& hostPath);

// The directory part of a Windows path ("C:\WINNT\System32\X.DLL" -> "C:\WINNT\System32").
std::string WindowsDirectoryOf(const std::string& windowsPath);
// Joins a directory and a name with one backslash.
std::string JoinWindowsPath(const std::string& dir, const std::string& name);

// The Windows path of this process's program (set for machine programs by whoever starts them;
// empty for a host program such as a test), its directory, and the current directory.
std::string CurrentImagePath();
std::string ApplicationDirectory();
std::string CurrentDirectory();

// Where a bare name is looked for, in order: the application's directory (when the process has
// one), the system directory, the Windows directory.
std::vector<std::string> SearchDirectories();

// Finds NAME as a program or module would be found: a name with a directory is taken as it is;
// a bare name is looked for in the application's directory, then the system directory, then the
// Windows directory, never in the current directory. Returns the Windows path of the file found.
std::optional<std::string> SearchMachineFile(const std::string& name);

// Environment variables that tell a machine program its image path and current directory.
constexpr const char* kImagePathEnv = "NRV_IMAGE";
constexpr const char* kCurrentDirEnv = "NRV_CWD";

}  // namespace nrv
