// Windows-1252 and UTF-8 through the system's own conversions: a character the code page cannot
// hold becomes '?', as WideCharToMultiByte's default character.
#include <windows.h>

#include <string>

#include "platform/include/nrv/extensions.h"

namespace nrv {
namespace {

constexpr UINT kWindows1252 = 1252;

std::wstring Wide(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& wide, BOOL* defaulted) {
    if (wide.empty()) return {};
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
    const int n = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, fallback, defaulted);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        fallback, defaulted);
    return out;
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& text) {
    return Narrow(CP_UTF8, Wide(kWindows1252, text), nullptr);
}

bool Utf8ToCp1252(const std::string& utf8, std::string& out) {
    BOOL defaulted = FALSE;
    out = Narrow(kWindows1252, Wide(CP_UTF8, utf8), &defaulted);
    return !defaulted;
}

std::string Utf8ToCp1252(const std::string& utf8) {
    std::string out;
    Utf8ToCp1252(utf8, out);
    return out;
}

}  // namespace nrv
