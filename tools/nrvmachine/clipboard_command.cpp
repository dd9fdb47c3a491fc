// nrvmachine clipboard: the machine's clipboard, read and filled through the clipboard API as a
// program on the machine would.
#include <cstring>
#include <iostream>

#include "platform/base/codepage.h"
#include "platform/include/clipboard.h"
#include "platform/include/handles.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

const char* FormatName(UINT format) {
    switch (format) {
        case CF_TEXT:
            return "CF_TEXT";
        case CF_OEMTEXT:
            return "CF_OEMTEXT";
        case CF_UNICODETEXT:
            return "CF_UNICODETEXT";
        default:
            return nullptr;
    }
}

// Opens the clipboard for the command's run; closes it when done.
class Opened {
public:
    Opened() {
        if (!OpenClipboard(nullptr))
            throw CommandError("the clipboard is open in another program's thread");
    }
    ~Opened() { CloseClipboard(); }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
};

// The clipboard's text (as CF_UNICODETEXT, converted if another text format is there), UTF-8.
int Get() {
    Opened open;
    auto block = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
    if (!block) throw CommandError("the clipboard holds no text");
    std::string utf16(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    while (utf16.size() >= 2 && utf16[utf16.size() - 1] == 0 && utf16[utf16.size() - 2] == 0)
        utf16.resize(utf16.size() - 2);
    std::string utf8;
    nrv::Utf16LeToUtf8(utf16, utf8);
    std::cout << utf8 << "\n";
    return 0;
}

int Set(const std::string& utf8) {
    const std::string text = nrv::Utf8ToCp1252(utf8);
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    if (!block) throw CommandError("no memory for the text");
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    Opened open;
    if (!EmptyClipboard() || !SetClipboardData(CF_TEXT, block)) {
        GlobalFree(block);
        throw CommandError("the clipboard could not be filled (error " +
                           std::to_string(GetLastError()) + ")");
    }
    std::cout << "clipboard: " << text.size() << " characters as CF_TEXT\n";
    return 0;
}

int List() {
    Opened open;
    int count = CountClipboardFormats();
    if (count == 0) std::cout << "the clipboard is empty\n";
    for (UINT format : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) {
        if (!IsClipboardFormatAvailable(format)) continue;
        auto block = static_cast<HGLOBAL>(GetClipboardData(format));
        std::cout << FormatName(format) << "\t" << (block ? GlobalSize(block) : 0) << " bytes\n";
    }
    return 0;
}

int RunClipboard(const std::vector<std::string>& args) {
    if (args.empty()) return List();
    if (args[0] == "get" && args.size() == 1) return Get();
    if (args[0] == "set" && args.size() == 2) return Set(args[1]);
    throw UsageError("needs nothing, get, or set TEXT");
}

const CommandRegistrar kClipboard(
    {"clipboard", "clipboard [get | set TEXT]",
     "The machine's clipboard, which every program on the machine shares (an edit's\n"
     "Ctrl+C and Ctrl+V, its menu's Copiar and Colar).\n\n"
     "  (nothing)  the text formats there and their sizes: CF_TEXT (Windows-1252),\n"
     "             CF_OEMTEXT (code page 850), CF_UNICODETEXT (UTF-16), each made from\n"
     "             the others as Windows does\n"
     "  get        the text, in UTF-8; an error when there is none\n"
     "  set TEXT   empties the clipboard and puts TEXT (UTF-8) there as CF_TEXT",
     true, false, RunClipboard, "read or fill the machine's clipboard"});

}  // namespace
}  // namespace nrvtool
