// What the file functions need of named pipes: the names, client ends, reading and writing.
#pragma once

#include <string>

#include "platform/include/named_pipes.h"
#include "platform/machine/file_sharing.h"

namespace nrv {

// "\\.\pipe\NAME" (either slash, any case) gives NAME.
bool PipeNameOf(const std::string& path, std::string& pipe);
// The name of the socket that serves the pipe NAME among the machine's sockets.
std::string PipeSocketName(const std::string& pipe);
bool IsPipeHandle(HANDLE handle);
// A client's end; ERROR_FILE_NOT_FOUND when no server of the name is there.
HANDLE OpenPipe(const std::string& pipe, FileAccess access);
BOOL ReadPipe(HANDLE handle, void* buffer, DWORD size, DWORD& done);
BOOL WritePipe(HANDLE handle, const void* buffer, DWORD size, DWORD& done);

}  // namespace nrv
