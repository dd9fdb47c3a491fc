#include "platform/advapi32/performance_data.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/process_table.h"

namespace nrv {
namespace {

// The layout of the 32-bit system, whose offsets the readers of the block rely on.
constexpr std::size_t kBlockHeader = 88;
constexpr std::size_t kObjectHeader = 64;
constexpr std::size_t kCounterDefinition = 40;
constexpr std::size_t kInstanceHeader = 24;
constexpr std::size_t kCounterBlock = 8;  // its length, then the process id
constexpr DWORD kPerfSizeDword = 0x00000000, kPerfTypeNumber = 0x00000000;
constexpr DWORD kPerfDisplayNoSuffix = 0x00000000, kPerfNumberDecimal = 0x00010000;
constexpr DWORD kRawCount =
    kPerfSizeDword | kPerfTypeNumber | kPerfNumberDecimal | kPerfDisplayNoSuffix;
constexpr LONG kNoUniqueId = -1;

class Writer {
public:
    std::size_t Size() const { return bytes_.size(); }
    void Dword(DWORD v) { Raw(&v, 4); }
    void Qword(std::int64_t v) { Raw(&v, 8); }
    void Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const BYTE*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    void PadTo(std::size_t alignment) {
        while (bytes_.size() % alignment) bytes_.push_back(0);
    }
    void PutDword(std::size_t at, DWORD v) { std::memcpy(bytes_.data() + at, &v, 4); }
    std::vector<BYTE> Take() { return std::move(bytes_); }

private:
    std::vector<BYTE> bytes_;
};

std::string Utf16Z(const std::string& cp1252) {
    return Utf8ToUtf16Le(Cp1252ToUtf8(cp1252)) + std::string(2, '\0');
}

struct Instance {
    std::string name;
    LONG uniqueId;
    DWORD processId;
};

std::vector<Instance> ProcessInstances() {
    std::vector<Instance> out;
    for (const auto& p : ListMachineProcesses()) {
        std::string file = p.imagePath.substr(p.imagePath.find_last_of('\\') + 1);
        out.push_back(
            {file.substr(0, file.find_last_of('.')), kNoUniqueId, static_cast<DWORD>(p.key.pid)});
    }
    out.push_back({"_Total", kNoUniqueId, 0});
    return out;
}

void WriteProcessObject(Writer& w) {
    const std::size_t start = w.Size();
    const auto instances = ProcessInstances();
    w.Dword(0);  // TotalByteLength, filled in below
    w.Dword(kObjectHeader + kCounterDefinition);
    w.Dword(kObjectHeader);
    w.Dword(kProcessObjectIndex);
    w.Dword(0);
    w.Dword(kProcessObjectIndex + 1);
    w.Dword(0);
    w.Dword(100);  // PERF_DETAIL_NOVICE
    w.Dword(1);    // one counter
    w.Dword(0);
    w.Dword(static_cast<DWORD>(instances.size()));
    w.Dword(0);  // names in UTF-16
    w.Qword(MachineNowMicros() * 10);
    w.Qword(10000000);
    // "ID Process".
    w.Dword(kCounterDefinition);
    w.Dword(kIdProcessCounterIndex);
    w.Dword(0);
    w.Dword(kIdProcessCounterIndex + 1);
    w.Dword(0);
    w.Dword(0);
    w.Dword(100);
    w.Dword(kRawCount);
    w.Dword(4);
    w.Dword(4);
    for (const auto& i : instances) {
        std::string name = Utf16Z(i.name);
        std::size_t length = kInstanceHeader + name.size();
        length = (length + 7) / 8 * 8;
        w.Dword(static_cast<DWORD>(length));
        w.Dword(0);
        w.Dword(0);
        w.Dword(static_cast<DWORD>(i.uniqueId));
        w.Dword(kInstanceHeader);
        w.Dword(static_cast<DWORD>(name.size()));
        w.Raw(name.data(), name.size());
        w.PadTo(8);
        w.Dword(kCounterBlock);
        w.Dword(i.processId);
    }
    w.PutDword(start, static_cast<DWORD>(w.Size() - start));
}

// Which objects a value name asks for: "Global" all, a list of decimal indexes those.
bool AsksForProcessObject(const std::string& name) {
    if (name.empty() || NamesEqualNoCase(name, "Global")) return true;
    std::size_t at = 0;
    while (at < name.size()) {
        char* end = nullptr;
        unsigned long index = std::strtoul(name.c_str() + at, &end, 10);
        if (end == name.c_str() + at) return false;
        if (index == kProcessObjectIndex) return true;
        at = static_cast<std::size_t>(end - name.c_str());
        while (at < name.size() && name[at] == ' ') ++at;
    }
    return false;
}

std::vector<BYTE> BuildBlock(const std::string& valueName) {
    Writer w;
    const bool process = AsksForProcessObject(valueName);
    std::string system = Utf16Z(Machine::Current().Settings().computerName);
    w.Raw(Utf8ToUtf16Le("PERF").data(), 8);
    w.Dword(1);  // little-endian
    w.Dword(1);
    w.Dword(1);
    w.Dword(0);  // TotalByteLength, filled in below
    w.Dword(0);  // HeaderLength, likewise
    w.Dword(process ? 1 : 0);
    w.Dword(process ? kProcessObjectIndex : static_cast<DWORD>(-1));
    for (int i = 0; i < 4; ++i) w.Dword(0);  // SYSTEMTIME, not kept
    w.Dword(0);                              // alignment of the 64-bit times
    w.Qword(MachineNowMicros() * 10);
    w.Qword(10000000);
    w.Qword(MachineNowMicros() * 10);
    w.Dword(static_cast<DWORD>(system.size()));
    w.Dword(kBlockHeader);
    w.Raw(system.data(), system.size());
    w.PadTo(8);
    w.PutDword(24, static_cast<DWORD>(w.Size()));
    if (process) WriteProcessObject(w);
    w.PutDword(20, static_cast<DWORD>(w.Size()));
    return w.Take();
}

}  // namespace

LONG QueryPerformanceData(LPCSTR valueName, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    try {
        if (!IsNtKind(Machine::Current().Settings().platform)) return ERROR_INVALID_HANDLE;
        std::vector<BYTE> block = BuildBlock(valueName ? valueName : "");
        if (type) *type = REG_BINARY;
        if (!size) return ERROR_SUCCESS;
        const DWORD room = *size;
        *size = static_cast<DWORD>(block.size());
        if (!data) return ERROR_SUCCESS;
        if (room < block.size()) return ERROR_MORE_DATA;
        std::memcpy(data, block.data(), block.size());
        return ERROR_SUCCESS;
    } catch (const MachineError&) {
        return ERROR_NOT_READY;
    }
}

}  // namespace nrv
