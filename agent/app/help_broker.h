// The help broker: help requests are offered first to an outside broker over the named pipe
// "\\.\pipe\PIPE_CHECKADMIN", one request of 268 bytes each, no reply read.
#pragma once

#include <array>
#include <string>

#include "platform/include/wintypes.h"

inline constexpr const char* kHelpBrokerPipe = "\\\\.\\pipe\\PIPE_CHECKADMIN";
inline constexpr std::size_t kHelpRequestSize = 268;

// offset 0: u32 0; 4: u32 data; 8: u32 command; 12: the help file name, at most 256 characters,
// padded with zero bytes (not terminated when it fills all 256).
std::array<unsigned char, kHelpRequestSize> HelpRequest(DWORD data, UINT command,
                                                        const std::string& helpFile);
// Writes one request to the broker; false when the pipe is not there or the write fails.
bool SendToHelpBroker(DWORD data, UINT command, const std::string& helpFile);
