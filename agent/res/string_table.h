// The agent's string table: every text the user sees, loaded by identifier in the system code
// page (Windows-1252). The identifiers are in agent/res/string_ids.h.
#pragma once

#include <span>
#include <string>

#include "agent/res/string_ids.h"
#include "platform/include/wintypes.h"

// The text of string `id`; empty when the table has no such string.
std::string LoadAppString(UINT id);

// Whether the table holds string `id`.
bool HasAppString(UINT id);

// Every identifier of the table, in ascending order.
std::span<const UINT> AppStringIds();
