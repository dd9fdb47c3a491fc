// `.reg` import: any bytes are parsed without a crash, each either refused with the line it fails
// on or turned into changes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/nrvmachine/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        nrvtool::RegFileImport parsed =
            nrvtool::ParseRegFile(std::string(reinterpret_cast<const char*>(data), size));
        if (parsed.changes.List().size() != parsed.lines.size()) __builtin_trap();
    } catch (const nrvtool::RegFileError&) {
    }
    return 0;
}
