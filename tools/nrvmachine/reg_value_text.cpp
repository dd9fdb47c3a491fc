#include "tools/nrvmachine/reg_value_text.h"

#include <strings.h>

#include <cstdio>

#include "platform/base/codepage.h"
#include "platform/machine/registry_store.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

struct TypeName {
    DWORD type;
    const char* name;
};

const TypeName kTypes[] = {{REG_NONE, "REG_NONE"},           {REG_SZ, "REG_SZ"},
                           {REG_EXPAND_SZ, "REG_EXPAND_SZ"}, {REG_BINARY, "REG_BINARY"},
                           {REG_DWORD, "REG_DWORD"},         {REG_MULTI_SZ, "REG_MULTI_SZ"}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

DWORD ParseDword(const std::string& text) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    unsigned long long value = 0;
    std::size_t digits = 0;
    for (std::size_t i = hex ? 2 : 0; i < text.size(); ++i, ++digits) {
        int d = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0)
            throw UsageError("REG_DWORD data must be a decimal or 0x hex number, not " + text);
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFull)
            throw UsageError("REG_DWORD data is larger than 32 bits: " + text);
    }
    if (digits == 0)
        throw UsageError("REG_DWORD data must be a decimal or 0x hex number, not " + text);
    return static_cast<DWORD>(value);
}

std::vector<BYTE> ParseHexDigits(const std::string& text) {
    if (text.size() % 2) throw UsageError("binary data needs two hex digits per byte: " + text);
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) throw UsageError("binary data must be hex digits: " + text);
        bytes.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    return bytes;
}

std::vector<BYTE> ParseMultiString(const std::string& text) {
    const std::string separator = "\\0";
    std::vector<BYTE> bytes;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end == start) throw UsageError("REG_MULTI_SZ data has an empty string: " + text);
        std::vector<BYTE> item = nrv::RegistryTextData(text.substr(start, end - start));
        bytes.insert(bytes.end(), item.begin(), item.end());
        start = end + separator.size();
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The UTF-16LE data of a string type as UTF-8, zeros included.
std::string Utf8Of(const std::vector<BYTE>& data) {
    return nrv::Utf16ToUtf8(nrv::Utf16LeUnits(data));
}

}  // namespace

bool ParseRegType(const std::string& name, DWORD& type) {
    for (const auto& t : kTypes) {
        if (strcasecmp(name.c_str(), t.name) == 0) {
            type = t.type;
            return true;
        }
    }
    return false;
}

std::string RegTypeName(DWORD type) {
    for (const auto& t : kTypes)
        if (t.type == type) return t.name;
    return "(type " + std::to_string(type) + ")";
}

std::vector<BYTE> ParseRegData(DWORD type, const std::string& data) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return nrv::RegistryTextData(data);
        case REG_MULTI_SZ:
            return ParseMultiString(data);
        case REG_DWORD: {
            DWORD value = data.empty() ? 0 : ParseDword(data);
            return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                    static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
        }
        default:
            return ParseHexDigits(data);
    }
}

std::string FormatRegData(DWORD type, const std::vector<BYTE>& data) {
    const std::string text = nrv::IsRegistryStringType(type) ? Utf8Of(data) : std::string();
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return text.substr(0, text.find('\0'));
        case REG_MULTI_SZ: {
            std::string items = text;
            while (!items.empty() && items.back() == '\0') items.pop_back();
            std::string shown;
            for (char c : items) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
            return shown;
        }
        case REG_DWORD:
            if (data.size() == 4) {
                DWORD value = data[0] | (DWORD{data[1]} << 8) | (DWORD{data[2]} << 16) |
                              (DWORD{data[3]} << 24);
                char buf[16];
                std::snprintf(buf, sizeof buf, "0x%x", value);
                return buf;
            }
            [[fallthrough]];
        default: {
            std::string hex;
            char buf[4];
            for (BYTE b : data) {
                std::snprintf(buf, sizeof buf, "%02X", b);
                hex += buf;
            }
            return hex;
        }
    }
}

}  // namespace nrvtool
