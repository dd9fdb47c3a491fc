// The agent's own message boxes: a text from the string table (or any text) under the
// application's name, owned by the main window when there is one.
#pragma once

#include <string>

#include "platform/wintypes.h"

int ShowAppMessage(UINT stringId);
int ShowAppMessageText(const std::string& text);
