// The default recommended actions of a local alert window, from the string range of its block:
// the heading, then the steps, numbered from 1 when the block has more than one.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

// String `firstId` (the heading), then strings firstId + 1 .. lastId, each after "%d) " with its
// number when lastId - firstId is greater than 1. The steps end in "\r\n" but the last.
std::string BuildDefaultSteps(UINT firstId, UINT lastId);
