// Registry values of any type, name and data: written through RegSetValueEx, read back by the
// query and enumeration functions with buffers short and long, as the agent's key wrapper reads
// them, shown as `reg query` shows them and exported as `reg export` writes them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "agent/config/reg_key32.h"
#include "platform/base/codepage.h"
#include "platform/machine/registry_tree.h"
#include "tests/support/test_machine.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/reg_file.h"
#include "tools/nrvmachine/reg_value_text.h"

namespace {

constexpr char kKey[] = "Software\\Fuzz";

CRegKey32& Key() {
    static auto* machine = new nrvtest::TestMachine();
    static auto* key = [] {
        auto* k = new CRegKey32;
        k->Open(HKEY_CURRENT_USER, kKey, 0);
        return k;
    }();
    (void)machine;
    return *key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    CRegKey32& key = Key();
    const DWORD type = data[0] % 12;
    const std::size_t nameLength = data[1] < size - 2 ? data[1] : size - 2;
    std::string name(reinterpret_cast<const char*>(data + 2), nameLength);
    name = name.substr(0, name.find('\0'));
    const std::vector<BYTE> bytes(data + 2 + nameLength, data + size);
    if (RegSetValueEx(key.GetHandle(), name.c_str(), 0, type, bytes.data(),
                      static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS)
        return 0;

    DWORD dword = 0, gotType = 0, length = 0;
    key.ReadDword(name.c_str(), &dword);
    std::vector<BYTE> buffer(bytes.size() / 2 + 1);
    DWORD room = static_cast<DWORD>(buffer.size());
    RegQueryValueEx(key.GetHandle(), name.c_str(), nullptr, &gotType, buffer.data(), &room);
    RegQueryValueEx(key.GetHandle(), name.c_str(), nullptr, &gotType, nullptr, &length);
    if (length != bytes.size() || gotType != type) __builtin_trap();
    // The registry keeps a string's ANSI bytes as as many UTF-16 units, and gives them back as
    // they were written.
    const bool text = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
    std::vector<BYTE> wide(2 * bytes.size() + 2), back(bytes.size() + 1);
    DWORD wideLength = static_cast<DWORD>(wide.size()), backLength = length + 1;
    RegQueryValueExW(key.GetHandle(), nrv::Cp1252ToUtf16(name).c_str(), nullptr, nullptr,
                     wide.data(), &wideLength);
    RegQueryValueEx(key.GetHandle(), name.c_str(), nullptr, nullptr, back.data(), &backLength);
    back.resize(backLength);
    if (wideLength != (text ? 2 : 1) * bytes.size() || back != bytes) __builtin_trap();
    std::string enumeratedName, enumeratedData;
    key.EnumValue(0, &enumeratedName, &enumeratedData);

    nrvtool::FormatRegData(type, bytes);
    std::vector<nrv::RegistryKeyContents> keys;
    if (nrv::ReadRegistryTree(HKEY_CURRENT_USER, kKey, false, keys) == ERROR_SUCCESS) {
        for (auto form : {nrvtool::RegFileForm::Version5, nrvtool::RegFileForm::Regedit4}) {
            try {
                nrvtool::ParseRegFile(nrvtool::FormatRegFile(HKEY_CURRENT_USER, keys, form));
            } catch (const nrvtool::CommandError&) {  // a name the form cannot hold
            } catch (const nrvtool::RegFileError&) {
                __builtin_trap();  // what export writes, import reads
            }
        }
    }
    RegDeleteValue(key.GetHandle(), name.c_str());
    return 0;
}
