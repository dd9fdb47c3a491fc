// The machine's record of message boxes: the machine database "messageboxes", written by
// MessageBox in every process when a box is shown and when it is answered, read by
// `nrvmachine messageboxes`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

struct MessageBoxRecord {
    std::int64_t record = 0;      // 1, 2, ...; set by the store
    std::int64_t timeMicros = 0;  // machine time the box was shown; set by the store
    DWORD pid = 0;
    std::string program;  // the process's Windows image path
    HWND window = nullptr;
    std::string caption;  // Windows-1252
    std::string text;
    UINT type = 0;           // the MB_* flags
    int answer = 0;          // the button that closed it; 0 while it is open
    std::string answeredBy;  // "default", "test", "click", "key", "close", "display"
};

// Enters a box as shown (its record and time set here) and returns its record number. Throws
// MachineError.
std::int64_t RecordMessageBoxShown(MessageBoxRecord box);
// The answer of the box entered as RECORD. Throws MachineError.
void RecordMessageBoxAnswer(std::int64_t record, int answer, const std::string& answeredBy);
// Every box, oldest first. Throws MachineError.
std::vector<MessageBoxRecord> ReadMessageBoxes();

}  // namespace nrv
