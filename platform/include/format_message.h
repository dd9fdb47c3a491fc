// FormatMessage: a message text (from the system's table, a module's message table or the
// caller) with its insertion places %1 ... %99 filled and its escapes resolved.
#pragma once

#include <cstdarg>

#include "platform/include/wintypes.h"

typedef WORD LANGID;

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

#define LANG_NEUTRAL 0x00u
#define SUBLANG_NEUTRAL 0x00u
#define SUBLANG_DEFAULT 0x01u
#define SUBLANG_SYS_DEFAULT 0x02u
#define MAKELANGID(p, s) (static_cast<LANGID>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)

// Sources: FORMAT_MESSAGE_FROM_STRING (lpSource is the text), or FORMAT_MESSAGE_FROM_HMODULE
// (the message table, platform/include/nrv/message_table.h, of the loaded module lpSource; null:
// the program's) and/or FORMAT_MESSAGE_FROM_SYSTEM (the system's texts of its error codes), looked
// for in that order. A missing identifier fails with ERROR_MR_MID_NOT_FOUND, a module without a
// table with ERROR_RESOURCE_TYPE_NOT_FOUND, a damaged table with ERROR_INVALID_DATA and a handle
// that is no loaded module with ERROR_INVALID_HANDLE. dwLanguageId 0 takes the text in whatever
// language the table has; LANG_USER_DEFAULT and LANG_SYSTEM_DEFAULT ask for the system's language;
// any other language must be the table's own (a neutral table serves every language), else
// ERROR_RESOURCE_LANG_NOT_FOUND.
//
// Inserts: %1 to %99 (at most two digits), each with an optional printf form between
// exclamation marks, "!s!" when none is given: flags, width and precision in digits, the sizes
// h, l, ll, I32 and I64, and the conversions d i o u x X c s (no '*' and no wide texts). With
// FORMAT_MESSAGE_ARGUMENT_ARRAY, Arguments points at an array of DWORD_PTR values, one per
// insert number (the address of the text for s); the va_list form is not offered and fails with
// ERROR_INVALID_PARAMETER when the text has inserts. FORMAT_MESSAGE_IGNORE_INSERTS copies the
// inserts as they stand. Escapes: %0 ends the message there, %n is "\r\n", %r "\r", %t a tab, and
// %% %. %! and "% " give the character itself, as does % before any other character. The text's
// own line breaks are kept: the line width bits (FORMAT_MESSAGE_MAX_WIDTH_MASK) must be 0.
//
// Without FORMAT_MESSAGE_ALLOCATE_BUFFER the message and its terminating zero must fit nSize
// characters of lpBuffer (else ERROR_INSUFFICIENT_BUFFER). With it, lpBuffer is the address of
// a LPSTR that receives a LocalAlloc block of at least nSize characters, which the caller frees
// with LocalFree; such a block holds at most 64K characters with the zero (a larger nSize fails
// with ERROR_INVALID_PARAMETER, a longer message with ERROR_INSUFFICIENT_BUFFER). The work stops
// where the message outgrows its room: an insert as wide as "%1!1000000000s!" fails at once.
// Returns the length of the message without its zero, or 0 with the last error set (and a null
// LPSTR when the buffer was to be allocated).
DWORD FormatMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                    LPSTR lpBuffer, DWORD nSize, va_list* Arguments);
