// The drive-letter text of a hard drive: "C:D:" for the logical drives that lie on it.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

// Bit n (0..25) of the mask names the letter 'A' + n; bits 26-31 are not letters.
std::string FormatDriveLetters(DWORD letterMask);
