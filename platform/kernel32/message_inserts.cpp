#include "platform/kernel32/message_inserts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace nrv {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Numbers and characters are formatted into a buffer of this size: a wider form is not offered.
constexpr std::size_t kNumberRoom = 512;
// Saturates: a width past any buffer is as good as one just past it.
constexpr std::size_t kHugeWidth = std::size_t{1} << 40;

// A printf form of one insert, checked piece by piece so that only offered forms reach printf.
struct InsertForm {
    std::string flagsWidthPrecision;
    std::size_t width = 0;
    std::optional<std::size_t> precision;
    enum class Size { kNormal, kShort, kWide64 } size = Size::kNormal;
    char conversion = 's';
};

std::size_t ReadNumber(const std::string& form, std::size_t& i) {
    std::size_t value = 0;
    for (; i < form.size() && IsDigit(form[i]); ++i)
        value = std::min(kHugeWidth, value * 10 + static_cast<std::size_t>(form[i] - '0'));
    return value;
}

bool ParseInsertForm(const std::string& form, InsertForm& out) {
    std::size_t i = 0;
    while (i < form.size() && std::string("-+ #0").find(form[i]) != std::string::npos) ++i;
    out.width = ReadNumber(form, i);
    if (i < form.size() && form[i] == '.') {
        ++i;
        out.precision = ReadNumber(form, i);
    }
    out.flagsWidthPrecision = form.substr(0, i);
    std::string rest = form.substr(i);
    if (rest.empty()) return false;
    out.conversion = rest.back();
    std::string size = rest.substr(0, rest.size() - 1);
    if (size.empty() || size == "l" || size == "I32")
        out.size = InsertForm::Size::kNormal;
    else if (size == "h")
        out.size = InsertForm::Size::kShort;
    else if (size == "ll" || size == "I64")
        out.size = InsertForm::Size::kWide64;
    else
        return false;
    if (std::string("diouxXcs").find(out.conversion) == std::string::npos) return false;
    // Texts and characters are the system code page's: no sizes on them.
    if ((out.conversion == 's' || out.conversion == 'c') && !size.empty()) return false;
    if (out.conversion != 's' &&
        (out.width >= kNumberRoom || out.precision.value_or(0) >= kNumberRoom))
        return false;
    return true;
}

// The length of a text insert, known before it is made.
std::size_t TextInsertLength(const InsertForm& form, const char* text) {
    const std::size_t length = form.precision ? strnlen(text, *form.precision) : std::strlen(text);
    return std::max(form.width, length);
}

// Appends the insert; false for a null text. A text insert is known to fit the room left.
bool FormatInsert(const InsertForm& form, DWORD_PTR argument, std::string& out) {
    std::string printfForm = "%" + form.flagsWidthPrecision;
    bool isSigned = form.conversion == 'd' || form.conversion == 'i';
    char buffer[kNumberRoom];
    int n = 0;
    switch (form.conversion) {
        case 's': {
            const char* text = reinterpret_cast<const char*>(argument);
            if (!text) return false;
            printfForm += 's';
            const std::size_t at = out.size();
            out.resize(at + TextInsertLength(form, text) + 1);
            int n = std::snprintf(out.data() + at, out.size() - at, printfForm.c_str(), text);
            if (n < 0) return false;
            out.resize(at + static_cast<std::size_t>(n));
            return true;
        }
        case 'c':
            printfForm += 'c';
            n = std::snprintf(buffer, sizeof buffer, printfForm.c_str(),
                              static_cast<int>(static_cast<unsigned char>(argument)));
            break;
        default:
            switch (form.size) {
                case InsertForm::Size::kWide64:
                    printfForm += "ll";
                    printfForm += form.conversion;
                    n = isSigned ? std::snprintf(buffer, sizeof buffer, printfForm.c_str(),
                                                 static_cast<long long>(argument))
                                 : std::snprintf(buffer, sizeof buffer, printfForm.c_str(),
                                                 static_cast<unsigned long long>(argument));
                    break;
                case InsertForm::Size::kShort:
                    printfForm += 'h';
                    printfForm += form.conversion;
                    n = isSigned
                            ? std::snprintf(buffer, sizeof buffer, printfForm.c_str(),
                                            static_cast<int>(static_cast<short>(argument)))
                            : std::snprintf(
                                  buffer, sizeof buffer, printfForm.c_str(),
                                  static_cast<unsigned>(static_cast<unsigned short>(argument)));
                    break;
                case InsertForm::Size::kNormal:
                    printfForm += form.conversion;
                    // The low 32 bits, as a 32-bit int or unsigned is read from the argument.
                    n = isSigned
                            ? std::snprintf(buffer, sizeof buffer, printfForm.c_str(),
                                            static_cast<int>(static_cast<DWORD>(argument)))
                            : std::snprintf(buffer, sizeof buffer, printfForm.c_str(),
                                            static_cast<unsigned>(static_cast<DWORD>(argument)));
                    break;
            }
    }
    // A width or precision that does not fit the buffer is not a form this layer offers.
    if (n < 0 || n >= static_cast<int>(sizeof buffer)) return false;
    out.append(buffer, static_cast<std::size_t>(n));
    return true;
}

}  // namespace

DWORD ExpandMessageText(const std::string& text, bool ignoreInserts, const DWORD_PTR* arguments,
                        std::size_t maxLength, std::string& out) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (result.size() > maxLength) return ERROR_INSUFFICIENT_BUFFER;
        char c = text[i];
        if (c != '%' || i + 1 == text.size()) {
            result += c;
            continue;
        }
        char next = text[++i];
        if (next == '0') break;
        if (!IsDigit(next)) {
            switch (next) {
                case 'n':
                    result += "\r\n";
                    break;
                case 'r':
                    result += '\r';
                    break;
                case 't':
                    result += '\t';
                    break;
                default:
                    result += next;
            }
            continue;
        }
        // An insert: one or two digits, then perhaps !form!.
        std::size_t start = i - 1;
        unsigned number = static_cast<unsigned>(next - '0');
        if (i + 1 < text.size() && IsDigit(text[i + 1]))
            number = number * 10 + static_cast<unsigned>(text[++i] - '0');
        std::string form = "s";
        if (i + 1 < text.size() && text[i + 1] == '!') {
            std::size_t close = text.find('!', i + 2);
            if (close == std::string::npos) return ERROR_INVALID_PARAMETER;
            form = text.substr(i + 2, close - i - 2);
            i = close;
        }
        if (ignoreInserts) {
            result.append(text, start, i + 1 - start);
            continue;
        }
        InsertForm parsed;
        if (!arguments || !ParseInsertForm(form, parsed)) return ERROR_INVALID_PARAMETER;
        const DWORD_PTR argument = arguments[number - 1];
        if (parsed.conversion == 's' && argument &&
            TextInsertLength(parsed, reinterpret_cast<const char*>(argument)) >
                maxLength - std::min(maxLength, result.size()))
            return ERROR_INSUFFICIENT_BUFFER;
        if (!FormatInsert(parsed, argument, result)) return ERROR_INVALID_PARAMETER;
    }
    if (result.size() > maxLength) return ERROR_INSUFFICIENT_BUFFER;
    out = std::move(result);
    return ERROR_SUCCESS;
}

}  // namespace nrv
