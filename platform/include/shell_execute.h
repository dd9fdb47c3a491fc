// The shell's ShellExecute, as far as the machine has a shell: "open" of an http address is
// recorded in the machine and, when the machine lets it, shown in the desktop's browser.
#pragma once

#include "platform/include/wintypes.h"

// Results at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// `lpOperation` "open" or null (the default verb, which is "open"). An http or https address
// is opened: the result is above 32. Anything else has no association here: SE_ERR_NOASSOC.
// A null or empty `lpFile` gives SE_ERR_FNF. Every request is recorded, whatever its result.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, INT nShowCmd);
