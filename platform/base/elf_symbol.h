// Reads the bytes of an exported data symbol from a shared library file without loading it, from
// the file's dynamic symbol table.
#pragma once

#include <string>

namespace nrv {

enum class ElfSymbolResult {
    Found,
    NotFound,    // a shared library without the symbol (or without a dynamic symbol table)
    NotElf,      // not an ELF file of this machine's class and byte order, or damaged
    Unreadable,  // the file cannot be read
};

// The zero-terminated text the symbol SYMBOL holds (without the terminator) into `text`, read from
// the open file `fd`. A symbol whose bytes hold no terminator counts as damaged (NotElf).
ElfSymbolResult ReadElfSymbolText(int fd, const char* symbol, std::string& text);

}  // namespace nrv
