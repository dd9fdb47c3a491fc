#include "agent/app/help_broker.h"

#include <algorithm>
#include <cstring>

#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "platform/include/sync_objects.h"

std::array<unsigned char, kHelpRequestSize> HelpRequest(DWORD data, UINT command,
                                                        const std::string& helpFile) {
    std::array<unsigned char, kHelpRequestSize> request{};
    const DWORD words[3] = {0, data, command};
    std::memcpy(request.data(), words, sizeof words);
    std::memcpy(request.data() + 12, helpFile.data(), std::min<std::size_t>(helpFile.size(), 256));
    return request;
}

bool SendToHelpBroker(DWORD data, UINT command, const std::string& helpFile) {
    HANDLE pipe = CreateFile(kHelpBrokerPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY &&
        !WaitNamedPipe(kHelpBrokerPipe, NMPWAIT_USE_DEFAULT_WAIT)) {
        CloseHandle(pipe);
        pipe = INVALID_HANDLE_VALUE;
    }
    if (pipe == INVALID_HANDLE_VALUE) return false;
    // The write's overlapped record carries a manual-reset event, signalled from the start.
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    auto request = HelpRequest(data, command, helpFile);
    DWORD written = 0;
    bool sent = WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()), &written,
                          &overlapped) &&
                written == request.size();
    if (overlapped.hEvent) CloseHandle(overlapped.hEvent);
    CloseHandle(pipe);
    return sent;
}
