// Where the stand-ins of outside components keep their files on Windows: the directory the
// registry names (HKEY_LOCAL_MACHINE\Software\Norvel\Machine, "Directory"), or else the one
// of the module that holds this code (a peer DLL's own directory).
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/include/nrv/extensions.h"

namespace nrv {
namespace {

constexpr const char* kMachineKey = "Software\\Norvel\\Machine";

std::string RegistryDirectory() {
    char value[MAX_PATH];
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kMachineKey, "Directory", RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return "";
    return value;
}

std::string ModuleDirectory() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&ModuleDirectory), &self))
        return "";
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return "";
    std::string directory(path, n);
    return directory.substr(0, directory.find_last_of("\\/"));
}

}  // namespace

std::string MachineDirectory() {
    std::string directory = RegistryDirectory();
    if (directory.empty()) directory = ModuleDirectory();
    if (directory.empty()) throw std::runtime_error("cannot tell the machine's directory");
    return directory;
}

}  // namespace nrv
