// The help broker's stand-in: serves "\\.\pipe\PIPE_CHECKADMIN" one client at a time and records
// each request of 268 bytes (u32 0, u32 data, u32 command, 256 bytes of help file name) in the
// machine's notices. Other sizes are not requests and are dropped. Runs until it is ended.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

#include "peers/notices_store/notice_recorder.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"

namespace {

constexpr const char* kPipeName = "\\\\.\\pipe\\PIPE_CHECKADMIN";
constexpr DWORD kRequestSize = 268;

std::uint32_t Word(const unsigned char* bytes) {
    std::uint32_t w = 0;
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

void Record(const unsigned char* request) {
    std::string file(reinterpret_cast<const char*>(request + 12),
                     strnlen(reinterpret_cast<const char*>(request + 12), 256));
    nrvpeer::RecordNotice("NRVHELP.EXE", nrvpeer::NoticeChannel::Help, Word(request + 8),
                          Word(request + 4), file);
}

}  // namespace

int main() {
    HANDLE pipe = CreateNamedPipe(kPipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                  4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::cerr << "NRVHELP: cannot serve " << kPipeName << " (error " << GetLastError() << ")\n";
        return 1;
    }
    std::cout << "NRVHELP: serving " << kPipeName << std::endl;
    for (;;) {
        if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) continue;
        unsigned char request[kRequestSize];
        DWORD read = 0;
        if (ReadFile(pipe, request, kRequestSize, &read, nullptr) && read == kRequestSize)
            Record(request);
        DisconnectNamedPipe(pipe);
    }
}
