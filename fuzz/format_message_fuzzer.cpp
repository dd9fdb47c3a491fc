// FormatMessage on any message text, with text and number inserts, into a short buffer and an
// allocated one; and message tables as a module exports them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/include/format_message.h"
#include "platform/include/local_memory.h"
#include "platform/include/nrv/message_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool table = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (table) {
        nrv::MessageTable parsed;
        std::string damage;
        nrv::ParseMessageTable(text.c_str(), parsed, damage);
        return 0;
    }
    // Every argument is the address of a text, as a text insert needs; a number insert shows
    // the address as a number.
    static const char kWord[] = "insert";
    DWORD_PTR args[99];
    for (auto& arg : args) arg = reinterpret_cast<DWORD_PTR>(kWord);
    auto* list = reinterpret_cast<va_list*>(args);
    const DWORD flags = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    char small[64];
    DWORD n = FormatMessage(flags, text.c_str(), 0, 0, small, sizeof small, list);
    if (n >= sizeof small) __builtin_trap();
    LPSTR allocated = nullptr;
    n = FormatMessage(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, text.c_str(), 0, 0,
                      reinterpret_cast<LPSTR>(&allocated), 0, list);
    if (n) LocalFree(allocated);
    FormatMessage(flags | FORMAT_MESSAGE_IGNORE_INSERTS, text.c_str(), 0, 0, small, sizeof small,
                  nullptr);
    return 0;
}
