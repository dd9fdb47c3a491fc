// ToolHelp's process snapshots, read from the machine's process table.
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/handle_table.h"
#include "platform/include/handles.h"
#include "platform/include/tlhelp32.h"
#include "platform/kernel32/builtin_modules.h"
#include "platform/machine/machine.h"
#include "platform/machine/process_table.h"

namespace nrv {
namespace {

struct SnapshotEntry {
    DWORD pid;
    std::string exeFile;
};

class ProcessSnapshot : public KernelObject {
public:
    explicit ProcessSnapshot(std::vector<SnapshotEntry> entries) : entries_(std::move(entries)) {}
    // The entry at the cursor, moving it on; false past the last.
    bool Next(std::size_t& cursor, SnapshotEntry& entry) {
        if (cursor >= entries_.size()) return false;
        entry = entries_[cursor++];
        return true;
    }
    std::size_t cursor = 0;

private:
    std::vector<SnapshotEntry> entries_;
};

bool ToolHelpExists(PlatformKind kind) {
    return kind != PlatformKind::Nt351 && kind != PlatformKind::Nt4;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL Fill(HANDLE snapshot, LPPROCESSENTRY32 entry, bool first) {
    auto object = LookupHandleAs<ProcessSnapshot>(snapshot);
    if (!object) return Fail(ERROR_INVALID_HANDLE);
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32)) return Fail(ERROR_INVALID_PARAMETER);
    if (first) object->cursor = 0;
    SnapshotEntry e;
    if (!object->Next(object->cursor, e)) return Fail(ERROR_NO_MORE_FILES);
    DWORD size = entry->dwSize;
    std::memset(entry, 0, sizeof *entry);
    entry->dwSize = size;
    entry->cntUsage = 1;
    entry->th32ProcessID = e.pid;
    entry->cntThreads = 1;
    entry->pcPriClassBase = 8;
    std::strncpy(entry->szExeFile, e.exeFile.c_str(), sizeof entry->szExeFile - 1);
    return TRUE;
}

bool Available() {
    try {
        return ToolHelpExists(Machine::Current().Settings().platform);
    } catch (const MachineError&) {
        return false;
    }
}

}  // namespace
}  // namespace nrv

using namespace nrv;

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID) {
    if (!Available()) return SetLastError(ERROR_CALL_NOT_IMPLEMENTED), INVALID_HANDLE_VALUE;
    if (dwFlags != TH32CS_SNAPPROCESS || th32ProcessID != 0)
        return SetLastError(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
    try {
        const bool fullPaths = !IsNtKind(Machine::Current().Settings().platform);
        std::vector<SnapshotEntry> entries;
        for (const auto& p : ListMachineProcesses()) {
            std::string file = p.imagePath.substr(p.imagePath.find_last_of('\\') + 1);
            entries.push_back({static_cast<DWORD>(p.key.pid), fullPaths ? p.imagePath : file});
        }
        return RegisterHandle(std::make_shared<ProcessSnapshot>(std::move(entries)));
    } catch (const MachineError&) {
        SetLastError(ERROR_NOT_READY);
        return INVALID_HANDLE_VALUE;
    }
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) {
    return Fill(hSnapshot, lppe, true);
}

BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) {
    return Fill(hSnapshot, lppe, false);
}

namespace nrv {
namespace {

const BuiltinExportRegistrar kSnapshot("KERNEL32.DLL", "CreateToolhelp32Snapshot",
                                       &CreateToolhelp32Snapshot, ToolHelpExists);
const BuiltinExportRegistrar kFirst("KERNEL32.DLL", "Process32First", &Process32First,
                                    ToolHelpExists);
const BuiltinExportRegistrar kNext("KERNEL32.DLL", "Process32Next", &Process32Next, ToolHelpExists);

}  // namespace
}  // namespace nrv
