#include "platform/base/elf_symbol.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace nrv {
namespace {

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
using Ehdr = Elf64_Ehdr;
using Shdr = Elf64_Shdr;
using Sym = Elf64_Sym;
constexpr unsigned char kClass = ELFCLASS64;
#else
using Ehdr = Elf32_Ehdr;
using Shdr = Elf32_Shdr;
using Sym = Elf32_Sym;
constexpr unsigned char kClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kData = ELFDATA2LSB;
#else
constexpr unsigned char kData = ELFDATA2MSB;
#endif

// Tables larger than this are taken as damage rather than read.
constexpr std::uint64_t kMaxTable = 64u << 20;

class ElfFile {
public:
    explicit ElfFile(int fd) : fd_(fd) {
        struct stat st {};
        if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
            size_ = static_cast<std::uint64_t>(st.st_size);
            readable_ = true;
        }
    }

    bool Readable() const { return readable_; }

    // Reads `size` bytes at `offset`, when they lie inside the file.
    bool Read(std::uint64_t offset, std::uint64_t size, void* out) const {
        if (offset > size_ || size > size_ - offset) return false;
        auto* p = static_cast<char*>(out);
        while (size > 0) {
            ssize_t n = pread(fd_, p, size, static_cast<off_t>(offset));
            if (n <= 0) return false;
            p += n;
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::uint64_t>(n);
        }
        return true;
    }

    template <class T>
    bool ReadTable(std::uint64_t offset, std::uint64_t bytes, std::vector<T>& out) const {
        if (bytes > kMaxTable) return false;
        out.resize(bytes / sizeof(T));
        return Read(offset, out.size() * sizeof(T), out.data());
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
    bool readable_ = false;
};

}  // namespace

ElfSymbolResult ReadElfSymbolText(int fd, const char* symbol, std::string& text) {
    const ElfFile file(fd);
    if (!file.Readable()) return ElfSymbolResult::Unreadable;
    Ehdr eh{};
    if (!file.Read(0, sizeof eh, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != kClass || eh.e_ident[EI_DATA] != kData)
        return ElfSymbolResult::NotElf;
    if (eh.e_shoff == 0) return ElfSymbolResult::NotFound;
    if (eh.e_shentsize != sizeof(Shdr)) return ElfSymbolResult::NotElf;
    std::uint64_t count = eh.e_shnum;
    if (count == 0) {  // many sections: the count is in the first section header
        Shdr first{};
        if (!file.Read(eh.e_shoff, sizeof first, &first)) return ElfSymbolResult::NotElf;
        count = first.sh_size;
    }
    std::vector<Shdr> sections;
    if (!file.ReadTable(eh.e_shoff, count * sizeof(Shdr), sections) || sections.size() != count)
        return ElfSymbolResult::NotElf;

    for (const Shdr& table : sections) {
        if (table.sh_type != SHT_DYNSYM) continue;
        if (table.sh_link >= sections.size()) return ElfSymbolResult::NotElf;
        const Shdr& strtab = sections[table.sh_link];
        std::vector<Sym> symbols;
        std::vector<char> names;
        if (!file.ReadTable(table.sh_offset, table.sh_size, symbols) ||
            !file.ReadTable(strtab.sh_offset, strtab.sh_size, names))
            return ElfSymbolResult::NotElf;
        const std::size_t wanted = std::strlen(symbol);
        for (const Sym& s : symbols) {
            if (s.st_name >= names.size() || names.size() - s.st_name <= wanted ||
                std::memcmp(&names[s.st_name], symbol, wanted + 1) != 0)
                continue;
            if (s.st_shndx == SHN_UNDEF) return ElfSymbolResult::NotFound;  // imported, not defined
            if (s.st_shndx >= sections.size()) return ElfSymbolResult::NotElf;
            const Shdr& home = sections[s.st_shndx];
            if (home.sh_type == SHT_NOBITS || s.st_value < home.sh_addr ||
                s.st_value - home.sh_addr > home.sh_size ||
                s.st_size > home.sh_size - (s.st_value - home.sh_addr))
                return ElfSymbolResult::NotElf;
            const std::uint64_t delta = s.st_value - home.sh_addr;
            std::vector<char> bytes;
            if (home.sh_offset > std::numeric_limits<std::uint64_t>::max() - delta ||
                !file.ReadTable(home.sh_offset + delta, s.st_size, bytes))
                return ElfSymbolResult::NotElf;
            auto end = std::find(bytes.begin(), bytes.end(), '\0');
            if (end == bytes.end()) return ElfSymbolResult::NotElf;
            text.assign(bytes.begin(), end);
            return ElfSymbolResult::Found;
        }
    }
    return ElfSymbolResult::NotFound;
}

}  // namespace nrv
