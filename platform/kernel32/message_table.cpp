#include "platform/include/nrv/message_table.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/base/elf_symbol.h"
#include "platform/base/error_mapping.h"
#include "platform/machine/drive_files.h"
#include "platform/machine/paths.h"

namespace nrv {
namespace {

// Decimal, or 0x and hexadecimal digits; nothing else, and at most 32 bits.
bool ParseIdentifier(const std::string& text, DWORD& id) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
    for (char c : digits)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                  : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (value > 0xFFFFFFFFull) return false;
    id = static_cast<DWORD>(value);
    return true;
}

}  // namespace

bool ParseMessageTable(const char* json, MessageTable& table, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the message table is not a JSON object";
        return false;
    }
    MessageTable parsed;
    auto language = doc.find("Language");
    if (language == doc.end() || !language->is_number_unsigned() ||
        language->get<std::uint64_t>() > 0xFFFF) {
        error = "\"Language\" must be a language identifier from 0 to 65535";
        return false;
    }
    parsed.language = static_cast<WORD>(language->get<std::uint64_t>());
    auto messages = doc.find("Messages");
    if (messages == doc.end() || !messages->is_object()) {
        error = "\"Messages\" must be an object of identifiers and texts";
        return false;
    }
    for (const auto& [key, value] : messages->items()) {
        DWORD id = 0;
        if (!ParseIdentifier(key, id)) {
            error = "not a message identifier: \"" + key + "\"";
            return false;
        }
        if (!value.is_string()) {
            error = "the text of message " + key + " is not a string";
            return false;
        }
        std::string text;
        if (!Utf8ToCp1252(value.get<std::string>(), text)) {
            error = "the text of message " + key + " has characters outside Windows-1252";
            return false;
        }
        if (!parsed.texts.emplace(id, std::move(text)).second) {
            error = "message " + key + " is given twice";
            return false;
        }
    }
    table = std::move(parsed);
    return true;
}

namespace {

DWORD FindMessageTable(const std::string& windowsPath, MessageTable& table) {
    std::filesystem::path host;
    if (windowsPath.find_first_of("\\/:") != std::string::npos) {
        DWORD error = ResolveWindowsPath(windowsPath, host);
        if (error == ERROR_ACCESS_DENIED) return error;
        if (error != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    } else {
        auto found = SearchMachineFile(windowsPath);
        if (!found || ResolveWindowsPath(*found, host) != ERROR_SUCCESS)
            return ERROR_FILE_NOT_FOUND;
    }
    DriveFile file;
    const DWORD opened = OpenInDrive(host, O_RDONLY, file);
    if (opened == ERROR_ACCESS_DENIED) return opened;
    struct stat st {};
    if (opened != ERROR_SUCCESS || fstat(file.Fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    std::string text, error;
    switch (ReadElfSymbolText(file.Fd(), NRV_MESSAGE_TABLE_SYMBOL, text)) {
        case ElfSymbolResult::Found:
            return ParseMessageTable(text.c_str(), table, error) ? ERROR_SUCCESS
                                                                 : ERROR_INVALID_DATA;
        case ElfSymbolResult::NotFound:
            return ERROR_RESOURCE_TYPE_NOT_FOUND;
        case ElfSymbolResult::NotElf:
            return ERROR_BAD_FORMAT;
        case ElfSymbolResult::Unreadable:
            break;
    }
    return ERROR_ACCESS_DENIED;
}

}  // namespace

DWORD ReadMessageTableFile(const std::string& windowsPath, MessageTable& table) {
    try {
        return FindMessageTable(windowsPath, table);
    } catch (...) {
        return CodeOfCurrentFailure(ApiFamily::Other);
    }
}

}  // namespace nrv
