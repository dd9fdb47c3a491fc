#include "tools/nrvmachine/reg_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/base/codepage.h"
#include "platform/machine/registry_store.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/reg_key_path.h"

namespace nrvtool {
namespace {

constexpr const char* kVersion5 = "Windows Registry Editor Version 5.00";
constexpr const char* kVersion4 = "REGEDIT4";
// A hex line is folded after the first item's comma that brings it to this many characters,
// as the registry editor folds it: so no line, with its backslash, is longer than 80.
constexpr std::size_t kFoldColumn = 77;
// The longest value line the registry could take: the name, every character escaped and three
// bytes in UTF-8, and each byte of the data as "xx,".
constexpr std::size_t kMaxValueLine = 6 * nrv::kMaxValueNameLength + 3 * nrv::kMaxValueSize + 64;

bool AllHexDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// ---- writing ----
// The text is made in UTF-8, as the registry keeps names, and encoded at the end: in UTF-16LE,
// or for REGEDIT4 in Windows-1252, where a character the page lacks becomes '?' as the registry
// editor writes it.

std::string Quoted(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A REG_SZ that the quoted form holds exactly: UTF-16 text without zeros, line breaks or a lone
// surrogate, then one zero.
bool FitsQuotedForm(const nrv::RegistryValue& v) {
    if (v.type != REG_SZ || v.data.size() % 2) return false;
    const std::u16string units = nrv::Utf16LeUnits(v.data);
    if (units.empty() || units.back() != 0) return false;
    for (std::size_t i = 0; i + 1 < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == 0 || u == '\r' || u == '\n') return false;
        const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        const bool pairedLow =
            i + 2 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (low || (high && !pairedLow)) return false;
        if (high) ++i;
    }
    return true;
}

void AppendHexValue(std::string& out, const std::string& head, const std::vector<BYTE>& bytes) {
    // The editor counts the line in characters (UTF-16 units), not in bytes of UTF-8.
    std::size_t column = nrv::Utf16Length(head);
    out += head;
    char item[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(item, sizeof item, "%02x", bytes[i]);
        out += item;
        if (i + 1 == bytes.size()) break;
        out += ',';
        column += 3;
        if (column >= kFoldColumn) {
            out += "\\\r\n  ";
            column = 2;
        }
    }
    out += "\r\n";
}

void AppendValue(std::string& out, const nrv::RegistryValue& v, RegFileForm form) {
    if (v.name.find_first_of("\r\n") != std::string::npos)
        throw CommandError("the value name \"" + v.name +
                           "\" has a line break, which a .reg file cannot hold");
    std::string head = (v.name.empty() ? std::string("@") : Quoted(v.name)) + "=";
    if (FitsQuotedForm(v)) {
        out += head + Quoted(nrv::RegistryDataText(v.data)) + "\r\n";
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        DWORD value = v.data[0] | (DWORD{v.data[1]} << 8) | (DWORD{v.data[2]} << 16) |
                      (DWORD{v.data[3]} << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", value);
        out += head + buf + "\r\n";
    } else if (v.type == REG_BINARY) {
        AppendHexValue(out, head + "hex:", v.data);
    } else {
        char tag[24];
        std::snprintf(tag, sizeof tag, "hex(%x):", v.type);
        // Version 5 holds string data as the registry does, in UTF-16LE; REGEDIT4 in ANSI.
        const bool ansi = form == RegFileForm::Regedit4;
        AppendHexValue(out, head + tag, ansi ? nrv::AnsiFromStored(v.type, v.data) : v.data);
    }
}

// ---- reading ----

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

class Parser {
public:
    explicit Parser(int line, bool version5) : line_(line), version5_(version5) {}

    [[noreturn]] void Fail(const std::string& what) const { throw RegFileError(line_, what); }

    // A quoted text from `pos` (at the opening quote); leaves `pos` after the closing one.
    std::string Quoted(const std::string& s, std::size_t& pos) const {
        std::string out;
        for (++pos; pos < s.size(); ++pos) {
            char c = s[pos];
            if (c == '"') {
                ++pos;
                return out;
            }
            // \\ and \" as both editors write them; \r and \n, Wine's editor's carriage return
            // and line feed.
            if (c == '\\') {
                const char next = pos + 1 < s.size() ? s[pos + 1] : '\0';
                if (next != '\\' && next != '"' && next != 'r' && next != 'n')
                    Fail("a backslash in quotes must be written \\\\");
                c = next == 'r' ? '\r' : next == 'n' ? '\n' : next;
                ++pos;
            }
            out += c;
        }
        Fail("a quoted text is not closed");
    }

    std::vector<BYTE> HexList(const std::string& list) const {
        std::vector<BYTE> bytes;
        std::string rest = Trim(list);
        if (rest.empty()) return bytes;
        std::size_t start = 0;
        while (true) {
            std::size_t comma = rest.find(',', start);
            std::string item = Trim(
                rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (item.size() > 2 || !AllHexDigits(item)) Fail("bad hex byte \"" + item + "\"");
            bytes.push_back(static_cast<BYTE>(std::stoul(item, nullptr, 16)));
            if (comma == std::string::npos) return bytes;
            start = comma + 1;
        }
    }

    nrv::RegistryValue Data(const std::string& name, const std::string& text) const {
        nrv::RegistryValue v{name, REG_SZ, {}};
        if (text[0] == '"') {
            std::size_t pos = 0;
            std::string s = Quoted(text, pos);
            if (!Trim(text.substr(pos)).empty()) Fail("text after the closing quote");
            v.data = nrv::RegistryTextData(s);
        } else if (StartsWithNoCase(text, "dword:")) {
            std::string digits = text.substr(6);
            if (digits.size() > 8 || !AllHexDigits(digits)) Fail("dword: needs up to 8 hex digits");
            unsigned long value = std::stoul(digits, nullptr, 16);
            v.type = REG_DWORD;
            v.data = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                      static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
        } else if (StartsWithNoCase(text, "hex:")) {
            v.type = REG_BINARY;
            v.data = HexList(text.substr(4));
        } else if (StartsWithNoCase(text, "hex(")) {
            std::size_t close = text.find("):");
            std::string number = text.substr(4, close == std::string::npos ? 0 : close - 4);
            if (close == std::string::npos || number.size() > 8 || !AllHexDigits(number))
                Fail("bad hex(TYPE): prefix");
            v.type = static_cast<DWORD>(std::stoul(number, nullptr, 16));
            v.data = HexList(text.substr(close + 2));
            // A version 5 file's string data is UTF-16LE, as the registry keeps it; a REGEDIT4
            // file's is ANSI.
            if (!version5_) v.data = nrv::StoredFromAnsi(v.type, v.data.data(), v.data.size());
        } else {
            Fail("unknown value data \"" + text + "\"");
        }
        return v;
    }

private:
    int line_;
    bool version5_;
};

// The lines of UTF-16LE text, each with its bytes up to the line feed's unit.
std::vector<std::string> Utf16Lines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        if (i + 1 < bytes.size() && bytes[i] == '\n' && bytes[i + 1] == 0) {
            lines.emplace_back();
            continue;
        }
        lines.back() += bytes.substr(i, 2);
    }
    return lines;
}

std::vector<std::string> ByteLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The file's lines in UTF-8, without line ends. After the mark FF FE the file is UTF-16LE,
// after EF BB BF UTF-8; without a mark a REGEDIT4 file is ANSI, as the registry editor writes
// it (its Windows-1252 bytes may happen to read as UTF-8 too), and another is UTF-8 when all of
// it is, otherwise ANSI.
std::vector<std::string> FileLines(const std::string& bytes) {
    const bool utf16 = bytes.rfind("\xFF\xFE", 0) == 0;
    const bool utf8Mark = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bytes.rfind("\xFE\xFF", 0) == 0)
        throw RegFileError(1, "big-endian UTF-16 text; a registry file is UTF-16LE, UTF-8 or ANSI");
    std::vector<std::string> lines =
        utf16 ? Utf16Lines(bytes.substr(2)) : ByteLines(bytes.substr(utf8Mark ? 3 : 0));
    const bool ansi =
        !utf16 && !utf8Mark && (bytes.rfind(kVersion4, 0) == 0 || !nrv::IsUtf8(bytes));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int number = static_cast<int>(i + 1);
        std::string& line = lines[i];
        if (utf16) {
            std::string utf8;
            if (!nrv::Utf16LeToUtf8(line, utf8))
                throw RegFileError(number, "not valid UTF-16 text");
            line = utf8;
        } else if (ansi) {
            line = nrv::Cp1252ToUtf8(line);
        } else if (!nrv::IsUtf8(line)) {
            throw RegFileError(number, "not valid UTF-8 text");
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) {
            bool unmarkedUtf16 = !utf16 && !utf8Mark && bytes.size() > 1 && bytes[1] == 0;
            throw RegFileError(number, unmarkedUtf16
                                           ? "UTF-16 text without its byte order mark FF FE"
                                           : "a zero character in the text");
        }
    }
    return lines;
}

}  // namespace

std::string FormatRegFile(HKEY root, const std::vector<nrv::RegistryKeyContents>& keys,
                          RegFileForm form) {
    bool version5 = form == RegFileForm::Version5;
    std::string text = std::string(version5 ? kVersion5 : kVersion4) + "\r\n\r\n";
    for (const auto& key : keys) {
        text += '[';
        text += FullKeyName(root, key.path);
        text += "]\r\n";
        for (const auto& v : key.values) AppendValue(text, v, form);
        text += "\r\n";
    }
    if (!version5) return nrv::Utf8ToCp1252(text);
    return "\xFF\xFE" + nrv::Utf8ToUtf16Le(text);
}

RegFileImport ParseRegFile(const std::string& bytes) {
    std::vector<std::string> lines = FileLines(bytes);
    RegFileImport result;
    std::optional<bool> version5;
    std::optional<RegKeyPath> key;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int number = static_cast<int>(i + 1);
        std::string utf8 = Trim(lines[i]);
        if (utf8.empty() || utf8[0] == ';') continue;
        if (!version5) {
            if (utf8 != kVersion5 && utf8 != kVersion4)
                throw RegFileError(number,
                                   std::string("not a registry file: the first line must be \"") +
                                       kVersion5 + "\" or \"" + kVersion4 + "\"");
            version5 = utf8 == kVersion5;
            continue;
        }
        // A hex list goes on over the lines that end in a backslash, joined in place; a list
        // longer than the longest value the registry holds is refused as soon as it is.
        while (!utf8.empty() && utf8[0] != '[' && utf8.back() == '\\' && i + 1 < lines.size()) {
            utf8.pop_back();
            utf8 += Trim(lines[++i]);
            if (utf8.size() > kMaxValueLine)
                throw RegFileError(number, "a value longer than the registry holds (" +
                                               std::to_string(nrv::kMaxValueSize) +
                                               " bytes of data)");
        }
        const std::string& line = utf8;
        Parser parser(number, *version5);
        if (line.empty()) parser.Fail("a line of only a backslash, continued by nothing");
        if (line[0] == '[') {
            std::size_t close = line.rfind(']');
            if (close == std::string::npos || !Trim(line.substr(close + 1)).empty())
                parser.Fail("a key line must end with ]");
            std::string name = line.substr(1, close - 1);
            bool remove = !name.empty() && name[0] == '-';
            RegKeyPath path;
            if (!ParseRegKeyPath(remove ? name.substr(1) : name, path))
                parser.Fail("unknown root key in [" + name + "]");
            if (remove) {
                result.changes.DeleteTree(path.root, path.subkey, false);
                key.reset();  // values after a deleted key belong to no key
            } else {
                result.changes.CreateKey(path.root, path.subkey);
                key = path;
            }
            result.lines.push_back(number);
            continue;
        }
        if (!key) parser.Fail("a value line outside a key");
        std::size_t pos = 0;
        std::string name;
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] == '"') {
            name = parser.Quoted(line, pos);
        } else {
            parser.Fail("expected [KEY], \"NAME\"=DATA or @=DATA");
        }
        std::string rest = Trim(line.substr(pos));
        if (rest.empty() || rest[0] != '=') parser.Fail("expected = after the value name");
        std::string data = Trim(rest.substr(1));
        if (data.empty()) parser.Fail("the value has no data");
        if (data == "-")
            result.changes.DeleteValue(key->root, key->subkey, name, false);
        else
            result.changes.SetValue(key->root, key->subkey, parser.Data(name, data));
        result.lines.push_back(number);
    }
    if (!version5) throw RegFileError(1, "not a registry file: it is empty");
    return result;
}

}  // namespace nrvtool
