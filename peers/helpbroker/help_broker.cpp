// The help broker's stand-in: serves "\\.\pipe\PIPE_CHECKADMIN" to kInstances clients at once and
// records each request of 268 bytes (u32 0, u32 data, u32 command, 256 bytes of help file name)
// in the machine's notices, then shows it in the machine's help window (WinHelp). Other sizes are
// not requests and are dropped, and so is a client that has not sent its request within
// kRequestTimeoutMs of machine time. Started at boot; runs until it is ended.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

#include "peers/notices_store/notice_recorder.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "platform/include/sync_objects.h"
#include "platform/include/threads.h"
#include "platform/include/winhelp.h"

namespace {

constexpr const char* kPipeName = "\\\\.\\pipe\\PIPE_CHECKADMIN";
constexpr DWORD kRequestSize = 268;
constexpr std::size_t kInstances = 4;
constexpr DWORD kRequestTimeoutMs = 2000;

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
    WinHelp(nullptr, file.c_str(), Word(request + 8), Word(request + 4));
}

// Disconnects the client of `pipe` unless `answered` is set within the time-out.
struct Guard {
    HANDLE pipe;
    HANDLE answered;
    bool dropped = false;
};

DWORD WINAPI WatchClient(LPVOID context) {
    auto* guard = static_cast<Guard*>(context);
    if (WaitForSingleObject(guard->answered, kRequestTimeoutMs) == WAIT_TIMEOUT) {
        guard->dropped = true;
        DisconnectNamedPipe(guard->pipe);
    }
    return 0;
}

// One instance of the pipe: takes a client, reads its request while a guard disconnects a
// client that stays silent, and takes the next.
DWORD WINAPI ServeInstance(LPVOID instance) {
    HANDLE pipe = instance;
    HANDLE answered = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    for (;;) {
        if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) continue;
        Guard guard{pipe, answered};
        HANDLE watching = CreateThread(nullptr, 0, WatchClient, &guard, 0, nullptr);
        unsigned char request[kRequestSize];
        DWORD read = 0;
        const bool whole =
            ReadFile(pipe, request, kRequestSize, &read, nullptr) && read == kRequestSize;
        SetEvent(answered);
        if (watching) {
            WaitForSingleObject(watching, INFINITE);
            CloseHandle(watching);
        }
        ResetEvent(answered);  // set when the guard had given up already
        if (whole && !guard.dropped) Record(request);
        DisconnectNamedPipe(pipe);
    }
}

}  // namespace

int main() {
    HANDLE instances[kInstances];
    for (HANDLE& pipe : instances) {
        pipe = CreateNamedPipe(kPipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                               kInstances, 4096, 4096, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            std::cerr << "NRVHELP: cannot serve " << kPipeName << " (error " << GetLastError()
                      << ")\n";
            return 1;
        }
    }
    for (std::size_t i = 1; i < kInstances; ++i)
        if (!CreateThread(nullptr, 0, ServeInstance, instances[i], 0, nullptr)) {
            std::cerr << "NRVHELP: cannot start the thread of an instance\n";
            return 1;
        }
    std::cout << "NRVHELP: serving " << kPipeName << std::endl;
    return static_cast<int>(ServeInstance(instances[0]));
}
