#include "agent/devices/drive_letters.h"

std::string FormatDriveLetters(DWORD letterMask) {
    std::string text;
    for (int n = 0; n < 26; ++n) {
        if ((letterMask >> n) & 1) {
            text += static_cast<char>('A' + n);
            text += ':';
        }
    }
    return text;
}
