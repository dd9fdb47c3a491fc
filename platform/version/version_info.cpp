#include "platform/include/version_info.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/elf_symbol.h"
#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/machine/drive_files.h"
#include "platform/machine/paths.h"
#include "platform/version/version_block.h"

namespace {

DWORD FindVersionBlock(LPCSTR name, std::vector<BYTE>& block) {
    if (!name) return ERROR_INVALID_PARAMETER;
    std::filesystem::path host;
    const std::string fileName = name;
    if (fileName.find_first_of("\\/:") != std::string::npos) {
        DWORD error = nrv::ResolveWindowsPath(fileName, host);
        if (error == ERROR_ACCESS_DENIED) return error;
        if (error != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    } else {
        auto found = nrv::SearchMachineFile(fileName);
        if (!found || nrv::ResolveWindowsPath(*found, host) != ERROR_SUCCESS)
            return ERROR_FILE_NOT_FOUND;
    }
    nrv::DriveFile file;
    const DWORD opened = nrv::OpenInDrive(host, O_RDONLY, file);
    if (opened == ERROR_ACCESS_DENIED) return opened;
    struct stat st {};
    if (opened != ERROR_SUCCESS || fstat(file.Fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    std::string text;
    switch (nrv::ReadElfSymbolText(file.Fd(), NRV_VERSION_RESOURCE_SYMBOL, text)) {
        case nrv::ElfSymbolResult::Found:
            return nrv::BuildVersionBlock(text, block) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
        case nrv::ElfSymbolResult::NotFound:
            return ERROR_RESOURCE_TYPE_NOT_FOUND;
        case nrv::ElfSymbolResult::NotElf:
            return ERROR_BAD_FORMAT;
        case nrv::ElfSymbolResult::Unreadable:
            break;
    }
    return ERROR_ACCESS_DENIED;
}

// The version block of a file, or the error; a machine that cannot be read gives its code.
DWORD ReadVersionBlock(LPCSTR name, std::vector<BYTE>& block) {
    try {
        return FindVersionBlock(name, block);
    } catch (...) {
        return nrv::CodeOfCurrentFailure(nrv::ApiFamily::Other);
    }
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    std::vector<BYTE> block;
    DWORD error = ReadVersionBlock(lptstrFilename, block);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    std::vector<BYTE> block;
    DWORD error = ReadVersionBlock(lptstrFilename, block);
    if (error == ERROR_SUCCESS && (!lpData || dwLen < block.size()))
        error = ERROR_INSUFFICIENT_BUFFER;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    std::memcpy(lpData, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    if (!pBlock || !lpSubBlock || !lplpBuffer) return FALSE;
    const void* value = nullptr;
    UINT length = 0;
    const bool found = nrv::QueryVersionBlock(pBlock, lpSubBlock, value, length);
    *lplpBuffer = const_cast<void*>(value);
    if (puLen) *puLen = found ? length : 0;
    return found ? TRUE : FALSE;
}
