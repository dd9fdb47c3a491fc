// The agent's message boxes with a text from the string table, under the application's name.
#pragma once

#include "platform/include/wintypes.h"

int ShowAppMessage(UINT stringId);
