#include "platform/include/modules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/case_fold.h"
#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/in_process_modules.h"
#include "platform/kernel32/builtin_modules.h"
#include "platform/machine/drive_files.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"

namespace {

enum class ModuleKind { Program, Builtin, InProcess, File };

struct LoadedModule {
    ModuleKind kind;
    std::string name;            // the file name: "NRVHCI.DLL"
    std::filesystem::path file;  // File: the canonical host path
    void* library = nullptr;     // File, Program: the dlopen handle
    nrv::DriveFile image;        // File: held open while loaded, the loader's name for it
    const nrv::BuiltinModule* builtin = nullptr;
    std::map<std::string, FARPROC> exports;  // InProcess
    int references = 1;
    bool pinned = false;  // Program and the system modules loaded at start
};

struct InProcessModule {
    std::string name;
    std::map<std::string, FARPROC> exports;
};

struct ModuleTable {
    std::mutex lock;
    std::vector<std::unique_ptr<LoadedModule>> loaded;
    std::map<std::string, InProcessModule> inProcess;  // by folded name

    ModuleTable() {
        auto program = std::make_unique<LoadedModule>();
        program->kind = ModuleKind::Program;
        std::string image = nrv::CurrentImagePath();
        std::error_code ec;
        program->name =
            image.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec).filename().string()
                          : image.substr(image.find_last_of("\\/:") + 1);
        program->library = dlopen(nullptr, RTLD_NOW);
        program->pinned = true;
        loaded.push_back(std::move(program));
        for (const auto* builtin : nrv::BuiltinModules()) {
            if (!builtin->loadedAtStart) continue;
            loaded.push_back(MakeBuiltin(builtin));
            loaded.back()->pinned = true;
        }
    }

    static std::unique_ptr<LoadedModule> MakeBuiltin(const nrv::BuiltinModule* builtin) {
        auto m = std::make_unique<LoadedModule>();
        m->kind = ModuleKind::Builtin;
        m->name = builtin->name;
        m->builtin = builtin;
        return m;
    }

    LoadedModule* ByHandle(HMODULE handle) {
        for (auto& m : loaded)
            if (reinterpret_cast<HMODULE>(m.get()) == handle) return m.get();
        return nullptr;
    }

    // The loaded module of a kind whose file name is NAME.
    LoadedModule* ByName(const std::string& name, ModuleKind kind) {
        for (auto& m : loaded)
            if (m->kind == kind && nrv::NamesEqualNoCase(m->name, name)) return m.get();
        return nullptr;
    }

    LoadedModule* ByFile(const std::filesystem::path& file) {
        for (auto& m : loaded)
            if (m->kind == ModuleKind::File && m->file == file) return m.get();
        return nullptr;
    }
};

ModuleTable& Modules() {
    static ModuleTable table;
    return table;
}

HMODULE HandleOf(LoadedModule* m) {
    return reinterpret_cast<HMODULE>(m);
}

HMODULE Counted(LoadedModule* m) {
    if (!m->pinned) ++m->references;
    return HandleOf(m);
}

HMODULE FailLoad(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// A module name as Windows completes it: ".DLL" when the file name has no extension, and a
// final "." only says that it has none.
std::string CompletedName(const std::string& name) {
    const auto slash = name.find_last_of("\\/:");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty()) return name;
    if (base.back() == '.') return name.substr(0, name.size() - 1);
    if (base.find('.') == std::string::npos) return name + ".DLL";
    return name;
}

std::string FileNameOf(const std::string& name) {
    const auto slash = name.find_last_of("\\/:");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool HasDirectory(const std::string& name) {
    return name.find_first_of("\\/:") != std::string::npos;
}

// Finds and opens the file of a module: ERROR_SUCCESS, the open file and its real host path, or
// the error.
DWORD LocateFile(const std::string& name, nrv::DriveFile& opened, std::filesystem::path& file) {
    std::filesystem::path host;
    if (HasDirectory(name)) {
        DWORD error = nrv::ResolveWindowsPath(name, host);
        if (error == ERROR_ACCESS_DENIED) return error;
        if (error != ERROR_SUCCESS) return ERROR_MOD_NOT_FOUND;
    } else {
        auto found = nrv::SearchMachineFile(name);
        if (!found || nrv::ResolveWindowsPath(*found, host) != ERROR_SUCCESS)
            return ERROR_MOD_NOT_FOUND;
    }
    DWORD error = nrv::OpenInDrive(host, O_RDONLY, opened);
    if (error == ERROR_ACCESS_DENIED) return error;
    struct stat st {};
    if (error != ERROR_SUCCESS || fstat(opened.Fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return ERROR_MOD_NOT_FOUND;
    file = opened.HostPath();
    return file.empty() ? ERROR_MOD_NOT_FOUND : ERROR_SUCCESS;
}

bool IsElfFile(const nrv::DriveFile& file) {
    char magic[4] = {};
    return pread(file.Fd(), magic, sizeof magic, 0) == sizeof magic && magic[0] == 0x7f &&
           magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// dlsym searches the libraries a module uses as well; an export must be the module's own.
void* OwnSymbol(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (!symbol) return nullptr;
    struct link_map* own = nullptr;
    struct link_map* found = nullptr;
    Dl_info info{};
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
        !dladdr1(symbol, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) || found != own)
        return nullptr;
    return symbol;
}

}  // namespace

HMODULE LoadLibrary(LPCSTR lpLibFileName) {
    if (!lpLibFileName) return FailLoad(ERROR_INVALID_PARAMETER);
    const std::string name = CompletedName(lpLibFileName);
    const std::string fileName = FileNameOf(name);
    if (fileName.empty()) return FailLoad(ERROR_MOD_NOT_FOUND);
    auto& table = Modules();
    {
        std::lock_guard lock(table.lock);
        auto registered = table.inProcess.find(nrv::FoldCase(fileName));
        if (registered != table.inProcess.end()) {
            if (auto* m = table.ByName(registered->second.name, ModuleKind::InProcess))
                return Counted(m);
            auto m = std::make_unique<LoadedModule>();
            m->kind = ModuleKind::InProcess;
            m->name = registered->second.name;
            m->exports = registered->second.exports;
            table.loaded.push_back(std::move(m));
            return HandleOf(table.loaded.back().get());
        }
        if (const auto* builtin = nrv::FindBuiltinModule(fileName)) {
            if (auto* m = table.ByName(builtin->name, ModuleKind::Builtin)) return Counted(m);
            table.loaded.push_back(ModuleTable::MakeBuiltin(builtin));
            return HandleOf(table.loaded.back().get());
        }
        if (!HasDirectory(name)) {
            for (auto kind : {ModuleKind::File, ModuleKind::Program})
                if (auto* m = table.ByName(fileName, kind)) return Counted(m);
        }
    }
    nrv::DriveFile opened;
    std::filesystem::path file;
    DWORD error = ERROR_SUCCESS;
    if (!nrv::ApiCall(nrv::ApiFamily::Other, [&] { error = LocateFile(name, opened, file); }))
        return nullptr;
    if (error != ERROR_SUCCESS) return FailLoad(error);
    {
        std::lock_guard lock(table.lock);
        if (auto* m = table.ByFile(file)) return Counted(m);
    }
    // Outside the lock: the library's initialisation may load modules of its own. The loader
    // reads the file that was opened, whatever has become of its name since.
    void* library = dlopen(opened.DescriptorPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return FailLoad(IsElfFile(opened) ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    std::unique_lock lock(table.lock);
    if (auto* m = table.ByFile(file)) {
        HMODULE handle = Counted(m);
        lock.unlock();
        dlclose(library);  // another thread loaded it meanwhile
        return handle;
    }
    auto m = std::make_unique<LoadedModule>();
    m->kind = ModuleKind::File;
    m->name = file.filename().string();
    m->file = file;
    m->library = library;
    m->image = std::move(opened);
    table.loaded.push_back(std::move(m));
    return HandleOf(table.loaded.back().get());
}

BOOL FreeLibrary(HMODULE hLibModule) {
    auto& table = Modules();
    void* library = nullptr;
    {
        std::lock_guard lock(table.lock);
        LoadedModule* m = table.ByHandle(hLibModule);
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (m->pinned || --m->references > 0) return TRUE;
        library = m->library;
        std::erase_if(table.loaded, [m](const auto& p) { return p.get() == m; });
    }
    // Outside the lock: the library's finalisation may free modules of its own.
    if (library) dlclose(library);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    auto& table = Modules();
    std::lock_guard lock(table.lock);
    LoadedModule* m = hModule ? table.ByHandle(hModule) : table.loaded.front().get();
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc = nullptr;
    // Names only: a value below 0x10000 would be an ordinal, and no module here has any.
    if (reinterpret_cast<std::uintptr_t>(lpProcName) > 0xFFFF) {
        switch (m->kind) {
            case ModuleKind::Builtin:
                // Which exports there are depends on the machine's platform.
                if (!nrv::ApiCall(nrv::ApiFamily::Other, [&] {
                        proc = m->builtin->Find(lpProcName,
                                                nrv::Machine::Current().Settings().platform);
                    }))
                    return nullptr;
                break;
            case ModuleKind::InProcess: {
                auto it = m->exports.find(lpProcName);
                if (it != m->exports.end()) proc = it->second;
                break;
            }
            case ModuleKind::File:
            case ModuleKind::Program:
                proc = reinterpret_cast<FARPROC>(OwnSymbol(m->library, lpProcName));
                break;
        }
    }
    if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

HMODULE GetModuleHandle(LPCSTR lpModuleName) {
    auto& table = Modules();
    if (!lpModuleName) {
        std::lock_guard lock(table.lock);
        return HandleOf(table.loaded.front().get());
    }
    const std::string name = CompletedName(lpModuleName);
    const std::string fileName = FileNameOf(name);
    nrv::DriveFile opened;
    std::filesystem::path file;
    bool byFile = false;
    if (HasDirectory(name) && !nrv::ApiCall(nrv::ApiFamily::Other, [&] {
            byFile = LocateFile(name, opened, file) == ERROR_SUCCESS;
        }))
        return nullptr;
    std::lock_guard lock(table.lock);
    for (auto kind : {ModuleKind::InProcess, ModuleKind::Builtin})
        if (auto* m = table.ByName(fileName, kind)) return HandleOf(m);
    LoadedModule* m = nullptr;
    if (byFile) {
        m = table.ByFile(file);
    } else if (!HasDirectory(name)) {
        m = table.ByName(fileName, ModuleKind::File);
        if (!m) m = table.ByName(fileName, ModuleKind::Program);
    }
    if (!m) SetLastError(ERROR_MOD_NOT_FOUND);
    return m ? HandleOf(m) : nullptr;
}

namespace nrv {

void RegisterInProcessModule(const std::string& dllName, std::vector<ModuleExport> exports) {
    InProcessModule module;
    module.name = FileNameOf(CompletedName(dllName));
    for (auto& e : exports) module.exports[e.name] = e.proc;
    auto& table = Modules();
    std::lock_guard lock(table.lock);
    table.inProcess[FoldCase(module.name)] = std::move(module);
}

bool UnregisterInProcessModule(const std::string& dllName) {
    auto& table = Modules();
    std::lock_guard lock(table.lock);
    return table.inProcess.erase(FoldCase(FileNameOf(CompletedName(dllName)))) > 0;
}

}  // namespace nrv
