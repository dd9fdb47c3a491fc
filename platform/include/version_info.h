// Version resources of machine modules: GetFileVersionInfoSize, GetFileVersionInfo and
// VerQueryValue, read from the file without running the module
// (platform/include/nrv/version_resource.h).
#pragma once

#include "platform/include/wintypes.h"

// The size of the file's version block, or 0: ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED (also a
// name leading out of the machine), ERROR_BAD_FORMAT (no shared library),
// ERROR_RESOURCE_TYPE_NOT_FOUND (a module without a version resource), ERROR_INVALID_DATA (a
// resource of the wrong shape). *lpdwHandle (when given) is set to 0. A bare name is searched as
// LoadLibrary searches.
DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies the block; fails with ERROR_INSUFFICIENT_BUFFER when dwLen is below its size.
BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// "\VarFileInfo\Translation": the (language, code page) pairs as DWORDs, language in the low word,
// *puLen in bytes. "\StringFileInfo\LLLLCCCC\Name": the string, *puLen in characters with the
// terminator. Paths compare without regard to case; the root "\" (fixed file information) is
// not there, as the resource form has none.
BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
