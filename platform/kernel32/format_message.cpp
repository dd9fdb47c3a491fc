#include "platform/include/format_message.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/include/handles.h"
#include "platform/include/local_memory.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/message_table.h"
#include "platform/kernel32/message_inserts.h"
#include "platform/kernel32/system_messages.h"

namespace {

// The largest block FormatMessage allocates, the message's zero included.
constexpr DWORD kMaxAllocatedMessage = 64 * 1024;

constexpr DWORD kSourceFlags =
    FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM;

DWORD Fail(DWORD error, DWORD flags, LPSTR buffer) {
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) && buffer)
        *reinterpret_cast<LPSTR*>(buffer) = nullptr;
    SetLastError(error);
    return 0;
}

// Whether a table in `tableLanguage` answers a request for `requested`.
bool LanguageServes(WORD tableLanguage, DWORD requested) {
    if (requested == 0 || tableLanguage == 0) return true;
    if (requested == LANG_USER_DEFAULT || requested == LANG_SYSTEM_DEFAULT)
        requested = nrv::kSystemLanguage;
    return requested == tableLanguage;
}

// The text of message `id` in the table that module `module` exports (null: the program's).
DWORD FindModuleText(HMODULE module, DWORD id, DWORD language, std::string& text) {
    auto* exported =
        reinterpret_cast<const char*>(GetProcAddress(module, NRV_MESSAGE_TABLE_SYMBOL));
    if (!exported)
        return GetLastError() == ERROR_MOD_NOT_FOUND ? ERROR_INVALID_HANDLE
                                                     : ERROR_RESOURCE_TYPE_NOT_FOUND;
    nrv::MessageTable table;
    std::string damage;
    if (!nrv::ParseMessageTable(exported, table, damage)) return ERROR_INVALID_DATA;
    auto found = table.texts.find(id);
    if (found == table.texts.end()) return ERROR_MR_MID_NOT_FOUND;
    if (!LanguageServes(table.language, language)) return ERROR_RESOURCE_LANG_NOT_FOUND;
    text = found->second;
    return ERROR_SUCCESS;
}

// The text of the message, or the error that says why there is none.
DWORD FindText(DWORD flags, LPCVOID source, DWORD id, DWORD language, std::string& text) {
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if ((flags & kSourceFlags) != FORMAT_MESSAGE_FROM_STRING || !source)
            return ERROR_INVALID_PARAMETER;
        text = static_cast<const char*>(source);
        return ERROR_SUCCESS;
    }
    if (!(flags & (FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM)))
        return ERROR_INVALID_PARAMETER;
    DWORD error = ERROR_MR_MID_NOT_FOUND;
    if (flags & FORMAT_MESSAGE_FROM_HMODULE) {
        error =
            FindModuleText(static_cast<HMODULE>(const_cast<LPVOID>(source)), id, language, text);
        if (error == ERROR_SUCCESS) return error;
    }
    if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const std::string* found = nrv::SystemMessageText(id);
        // The module's reason stands when the system has no such text either.
        if (!found) return (flags & FORMAT_MESSAGE_FROM_HMODULE) ? error : ERROR_MR_MID_NOT_FOUND;
        if (!LanguageServes(nrv::kSystemLanguage, language)) return ERROR_RESOURCE_LANG_NOT_FOUND;
        text = *found;
        return ERROR_SUCCESS;
    }
    return error;
}

}  // namespace

DWORD FormatMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                    LPSTR lpBuffer, DWORD nSize, va_list* Arguments) {
    if (!lpBuffer) return Fail(ERROR_INVALID_PARAMETER, dwFlags, lpBuffer);
    const bool allocate = (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0;
    if ((dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK) || (allocate && nSize > kMaxAllocatedMessage))
        return Fail(ERROR_INVALID_PARAMETER, dwFlags, lpBuffer);
    // What the message may come to, its zero left out: the work stops there.
    const DWORD room = allocate ? kMaxAllocatedMessage : nSize;
    if (room == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, dwFlags, lpBuffer);
    try {
        std::string text;
        DWORD found = FindText(dwFlags, lpSource, dwMessageId, dwLanguageId, text);
        if (found != ERROR_SUCCESS) return Fail(found, dwFlags, lpBuffer);
        const DWORD_PTR* arguments = (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY)
                                         ? reinterpret_cast<const DWORD_PTR*>(Arguments)
                                         : nullptr;
        std::string message;
        DWORD expanded = nrv::ExpandMessageText(
            text, (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0, arguments, room - 1, message);
        if (expanded != ERROR_SUCCESS) return Fail(expanded, dwFlags, lpBuffer);
        DWORD length = static_cast<DWORD>(message.size());
        if (allocate) {
            SIZE_T bytes = std::max<SIZE_T>(message.size() + 1, nSize);
            auto* block = static_cast<LPSTR>(LocalAlloc(LMEM_FIXED, bytes));
            if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY, dwFlags, lpBuffer);
            std::memcpy(block, message.c_str(), message.size() + 1);
            *reinterpret_cast<LPSTR*>(lpBuffer) = block;
        } else {
            std::memcpy(lpBuffer, message.c_str(), message.size() + 1);
        }
        return length;
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY, dwFlags, lpBuffer);
    }
}
