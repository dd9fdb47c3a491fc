// The .reg text form of registry keys: what `reg export` writes and `reg import` reads.
// Export writes files as the Windows registry editor does: "Windows Registry Editor Version
// 5.00" in UTF-16LE with the byte order mark, or on request "REGEDIT4" in ANSI (Windows-1252);
// CRLF line ends, hex data folded at 80 columns. Import reads both forms, in UTF-16LE with the
// mark, UTF-8 with or without it, or ANSI.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine/registry_tree.h"

namespace nrvtool {

// A line of an import file that cannot be read.
class RegFileError : public std::runtime_error {
public:
    RegFileError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};

// The largest file `reg import` reads; a larger one is refused before any of it is read.
constexpr std::uintmax_t kMaxRegFileSize = 64u * 1024 * 1024;

struct RegFileImport {
    nrv::RegistryChanges changes;
    std::vector<int> lines;  // the file line of each change
};

enum class RegFileForm {
    Version5,  // UTF-16LE; string types' hex data in UTF-16LE
    Regedit4,  // ANSI; string types' hex data in ANSI
};

// The bytes of a .reg file with the keys (as ReadRegistryTree gives them) below `root`. Throws
// CommandError for a value name with a line break, which the form cannot hold.
std::string FormatRegFile(HKEY root, const std::vector<nrv::RegistryKeyContents>& keys,
                          RegFileForm form);

// The changes a .reg file makes: [KEY] creates a key, [-KEY] deletes a key tree, "NAME"=DATA
// writes a value and "NAME"=- deletes one. Throws RegFileError for the first bad line, also for
// a line that is not text in the file's encoding.
RegFileImport ParseRegFile(const std::string& bytes);

}  // namespace nrvtool
