// The .reg text form of registry keys: what `reg export` writes and `reg import` reads.
// Export writes "Windows Registry Editor Version 5.00" files in UTF-8 without BOM, with CRLF
// line ends; import reads those, "REGEDIT4" files, and files in UTF-16LE with BOM or in ANSI.
#pragma once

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

struct RegFileImport {
    nrv::RegistryChanges changes;
    std::vector<int> lines;  // the file line of each change
};

// The text of a .reg file with the keys (as ReadRegistryTree gives them) below `root`. Throws
// CommandError for a value name with a line break, which the form cannot hold.
std::string FormatRegFile(HKEY root, const std::vector<nrv::RegistryKeyContents>& keys);

// The changes a .reg file makes: [KEY] creates a key, [-KEY] deletes a key tree, "NAME"=DATA
// writes a value and "NAME"=- deletes one. Throws RegFileError for the first bad line.
RegFileImport ParseRegFile(const std::string& bytes);

}  // namespace nrvtool
