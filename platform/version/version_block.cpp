#include "platform/version/version_block.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/machine/paths.h"

namespace nrv {
namespace {

constexpr char kMagic[4] = {'N', 'R', 'V', 'V'};
constexpr const char* kTranslationPath = "\\VarFileInfo\\Translation";

// The block: a header, then one entry per value path. An entry is its header, the path with its
// terminator, and the value, each part starting on a four-byte boundary.
struct BlockHeader {
    char magic[4];
    DWORD size;
    DWORD entries;
};
struct EntryHeader {
    DWORD size;
    DWORD valueOffset;
    DWORD valueLength;  // what VerQueryValue reports
};

DWORD Aligned(std::size_t n) {
    return static_cast<DWORD>((n + 3) & ~std::size_t{3});
}

void AddEntry(std::vector<BYTE>& block, const std::string& path, const void* value,
              std::size_t bytes, UINT length) {
    EntryHeader h{};
    h.valueOffset = Aligned(sizeof h + path.size() + 1);
    h.size = h.valueOffset + Aligned(bytes);
    const std::size_t at = block.size();
    block.resize(at + h.size, 0);
    h.valueLength = length;
    std::memcpy(&block[at], &h, sizeof h);
    std::memcpy(&block[at + sizeof h], path.c_str(), path.size() + 1);
    if (bytes) std::memcpy(&block[at + h.valueOffset], value, bytes);
    BlockHeader header{};
    std::memcpy(&header, block.data(), sizeof header);
    ++header.entries;
    header.size = static_cast<DWORD>(block.size());
    std::memcpy(block.data(), &header, sizeof header);
}

bool AddTranslations(std::vector<BYTE>& block, const nlohmann::json& list) {
    if (!list.is_array()) return false;
    std::vector<DWORD> pairs;
    for (const auto& pair : list) {
        if (!pair.is_array() || pair.size() != 2) return false;
        for (const auto& word : pair)
            if (!word.is_number_unsigned() || word.get<std::uint64_t>() > 0xFFFF) return false;
        pairs.push_back(static_cast<DWORD>(MAKELONG(pair[0].get<WORD>(), pair[1].get<WORD>())));
    }
    const std::size_t bytes = pairs.size() * sizeof(DWORD);
    AddEntry(block, kTranslationPath, pairs.data(), bytes, static_cast<UINT>(bytes));
    return true;
}

bool AddStrings(std::vector<BYTE>& block, const nlohmann::json& tables) {
    if (!tables.is_object()) return false;
    for (const auto& [language, table] : tables.items()) {
        if (!table.is_object()) return false;
        for (const auto& [name, value] : table.items()) {
            if (!value.is_string()) return false;
            const std::string text = Utf8ToCp1252(value.get<std::string>());
            const std::string path =
                "\\StringFileInfo\\" + Utf8ToCp1252(language) + "\\" + Utf8ToCp1252(name);
            AddEntry(block, path, text.c_str(), text.size() + 1,
                     static_cast<UINT>(text.size() + 1));
        }
    }
    return true;
}

}  // namespace

bool BuildVersionBlock(const std::string& resourceText, std::vector<BYTE>& block) {
    const auto resource = nlohmann::json::parse(resourceText, nullptr, false);
    if (!resource.is_object()) return false;
    block.assign(sizeof(BlockHeader), 0);
    BlockHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.size = sizeof header;
    std::memcpy(block.data(), &header, sizeof header);
    if (resource.contains("Translation") && !AddTranslations(block, resource["Translation"]))
        return false;
    if (resource.contains("StringFileInfo") && !AddStrings(block, resource["StringFileInfo"]))
        return false;
    return true;
}

bool QueryVersionBlock(const void* block, const std::string& subBlock, const void*& value,
                       UINT& length) {
    const auto* bytes = static_cast<const BYTE*>(block);
    BlockHeader header{};
    std::memcpy(&header, bytes, sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return false;
    std::size_t at = sizeof header;
    for (DWORD i = 0; i < header.entries && at + sizeof(EntryHeader) <= header.size; ++i) {
        EntryHeader entry{};
        std::memcpy(&entry, bytes + at, sizeof entry);
        if (entry.size < sizeof entry || entry.size > header.size - at) return false;
        const char* path = reinterpret_cast<const char*>(bytes + at + sizeof entry);
        if (NamesEqualNoCase(path, subBlock)) {
            value = bytes + at + entry.valueOffset;
            length = entry.valueLength;
            return true;
        }
        at += entry.size;
    }
    return false;
}

}  // namespace nrv
