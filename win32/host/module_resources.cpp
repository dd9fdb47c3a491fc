#include "win32/host/module_resources.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "win32/host/text_encoding.h"

namespace nrvrc {
namespace {

using nlohmann::json;

// The raw string literal that follows MACRO( in TEXT: R"delimiter( ... )delimiter".
std::optional<std::string> RawArgument(const std::string& text, const std::string& macro) {
    auto at = text.find(macro + "(R\"");
    if (at == std::string::npos) return std::nullopt;
    at += macro.size() + 3;
    const auto open = text.find('(', at);
    if (open == std::string::npos) return std::nullopt;
    const std::string close = ")" + text.substr(at, open - at) + "\"";
    const auto end = text.find(close, open);
    if (end == std::string::npos) return std::nullopt;
    return text.substr(open + 1, end - open - 1);
}

// "4.36" as the four numbers of a fixed file version: 4, 36, 0, 0.
std::string VersionNumbers(const std::string& text) {
    std::vector<unsigned long> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, '.') && parts.size() < 4;) {
        try {
            parts.push_back(std::stoul(part));
        } catch (const std::exception&) {
            break;
        }
    }
    parts.resize(4, 0);
    return std::to_string(parts[0]) + "," + std::to_string(parts[1]) + "," +
           std::to_string(parts[2]) + "," + std::to_string(parts[3]);
}

void VersionInfo(std::ostream& out, const json& v, bool isProgram) {
    const json& tables = v.at("StringFileInfo");
    const json& first = tables.begin().value();
    out << "1 VERSIONINFO\n";
    out << "FILEVERSION " << VersionNumbers(first.value("FileVersion", "0")) << "\n";
    out << "PRODUCTVERSION "
        << VersionNumbers(first.value("ProductVersion", first.value("FileVersion", "0"))) << "\n";
    out << "FILEOS VOS_NT_WINDOWS32\nFILETYPE " << (isProgram ? "VFT_APP" : "VFT_DLL") << "\n";
    out << "BEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n";
    for (const auto& [block, values] : tables.items()) {
        out << "        BLOCK " << Quoted(block) << "\n        BEGIN\n";
        for (const auto& [name, value] : values.items())
            out << "            VALUE " << Quoted(name) << ", "
                << Quoted(Utf8ToCp1252(value.get<std::string>())) << "\n";
        out << "        END\n";
    }
    out << "    END\n    BLOCK \"VarFileInfo\"\n    BEGIN\n        VALUE \"Translation\"";
    for (const auto& pair : v.at("Translation"))
        out << ", 0x" << std::hex << pair.at(0).get<int>() << ", " << std::dec
            << pair.at(1).get<int>();
    out << "\n    END\nEND\n\n";
}

void Put16(std::vector<char>& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::vector<char>& out, std::uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

// The table in the binary form of a MESSAGETABLE resource: blocks of consecutive identifiers,
// each entry its length, the Unicode flag and its UTF-16 text, zero-ended and padded to 4 bytes.
std::vector<char> MessageTable(const json& messages) {
    std::map<std::uint32_t, std::u16string> texts;
    for (const auto& [id, text] : messages.items())
        texts[static_cast<std::uint32_t>(std::stoul(id, nullptr, 0))] =
            Utf8ToUtf16(text.get<std::string>());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;  // low, high
    for (const auto& [id, text] : texts) {
        if (!blocks.empty() && blocks.back().second + 1 == id)
            blocks.back().second = id;
        else
            blocks.emplace_back(id, id);
    }
    std::vector<char> entries;
    std::vector<std::uint32_t> entryOffsets;
    const std::uint32_t start = 4 + 12 * static_cast<std::uint32_t>(blocks.size());
    for (const auto& [low, high] : blocks) {
        entryOffsets.push_back(start + static_cast<std::uint32_t>(entries.size()));
        for (std::uint32_t id = low; id <= high; ++id) {
            const std::u16string& text = texts.at(id);
            const std::size_t bytes = (text.size() + 1) * 2;
            const std::size_t length = 4 + (bytes + 3) / 4 * 4;
            Put16(entries, static_cast<std::uint32_t>(length));
            Put16(entries, 1);  // Unicode
            for (char16_t unit : text) Put16(entries, unit);
            for (std::size_t pad = 4 + text.size() * 2; pad < length; pad += 2) Put16(entries, 0);
        }
    }
    std::vector<char> out;
    Put32(out, static_cast<std::uint32_t>(blocks.size()));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Put32(out, blocks[i].first);
        Put32(out, blocks[i].second);
        Put32(out, entryOffsets[i]);
    }
    out.insert(out.end(), entries.begin(), entries.end());
    return out;
}

}  // namespace

std::string ModuleResourceScript(const std::filesystem::path& source,
                                 const std::filesystem::path& binary, bool isProgram) {
    std::ifstream in(source);
    if (!in) throw std::runtime_error("cannot read " + source.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto version = RawArgument(text, "NRV_VERSION_RESOURCE");
    const auto messages = RawArgument(text, "NRV_MESSAGE_TABLE");
    if (!version && !messages)
        throw std::runtime_error(source.string() + " carries no version resource or message table");
    std::ostringstream out;
    out << "// Made by nrvrc from " << source.filename().string() << "; do not edit.\n"
        << "#include <windows.h>\n#pragma code_page(1252)\n\n";
    if (version) VersionInfo(out, json::parse(*version), isProgram);
    if (messages) {
        const json table = json::parse(*messages);
        const std::vector<char> data = MessageTable(table.at("Messages"));
        std::ofstream bin(binary, std::ios::binary | std::ios::trunc);
        bin.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!bin) throw std::runtime_error("cannot write " + binary.string());
        const int language = table.value("Language", 0);
        out << "LANGUAGE 0x" << std::hex << (language & 0x3FF) << ", 0x" << (language >> 10)
            << std::dec << "\n1 MESSAGETABLE "
            << Quoted(std::filesystem::absolute(binary).generic_string()) << "\n";
    }
    return out.str();
}

}  // namespace nrvrc
