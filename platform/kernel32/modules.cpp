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
#include <optional>
#include <vector>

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

// What a file was when it was loaded: a file replaced or rewritten on the disk differs.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileIdentity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The path itself, not where a link there leads; a missing path has no identity.
FileIdentity IdentityAt(const std::filesystem::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? IdentityOf(st) : FileIdentity{};
}

// A directory as a search sees it: itself, or when it does not exist its nearest existing
// parent, whose change shows that the directory has been made.
FileIdentity DirectoryIdentity(std::filesystem::path dir) {
    for (;;) {
        FileIdentity identity = IdentityAt(dir);
        if (identity.size >= 0 || !dir.has_relative_path()) return identity;
        dir = dir.parent_path();
    }
}

// How a bare name found its file: on which machine, along which directories, and the
// directories searched before the file's own, whose change may put another file first.
struct NameSearch {
    std::filesystem::path driveRoot;
    std::vector<std::string> directories;
    std::vector<std::pair<std::filesystem::path, FileIdentity>> before;
};

struct LoadedModule {
    ModuleKind kind;
    std::string name;            // the file name: "NRVHCI.DLL"
    std::filesystem::path file;  // File: the canonical host path
    void* library = nullptr;     // File, Program: the dlopen handle
    nrv::DriveFile image;        // File: held open while mapped, the loader's name for it
    FileIdentity identity;       // File: the file as it was loaded
    DllEntryFn entry = nullptr;  // File: the DLL's DllMain, when it exports one
    // File with an entry: how its bare name found it, for a later load of the name to find the
    // kept image without searching again.
    std::optional<NameSearch> search;
    const nrv::BuiltinModule* builtin = nullptr;
    std::map<std::string, FARPROC> exports;  // InProcess
    // 0: a DLL with an entry kept mapped after its last FreeLibrary, detached and not loaded.
    int references = 1;
    bool pinned = false;  // Program and the system modules loaded at start
};

struct InProcessModule {
    std::string name;
    std::map<std::string, FARPROC> exports;
};

struct ModuleTable {
    // Held by LoadLibrary and FreeLibrary throughout, the DLLs' entries included, which may load
    // and free modules of their own; it orders attaches and detaches as Windows' loader lock does.
    std::recursive_mutex loaderLock;
    std::mutex lock;  // the table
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
            if (reinterpret_cast<HMODULE>(m.get()) == handle && m->references > 0) return m.get();
        return nullptr;
    }

    // The loaded module of a kind whose file name is NAME.
    LoadedModule* ByName(const std::string& name, ModuleKind kind) {
        for (auto& m : loaded)
            if (m->kind == kind && m->references > 0 && nrv::NamesEqualNoCase(m->name, name))
                return m.get();
        return nullptr;
    }

    // The module mapped from FILE, loaded or kept.
    LoadedModule* ByFile(const std::filesystem::path& file) {
        for (auto& m : loaded)
            if (m->kind == ModuleKind::File && m->file == file) return m.get();
        return nullptr;
    }

    // The kept image that a bare NAME found when it was loaded.
    LoadedModule* KeptByName(const std::string& name) {
        for (auto& m : loaded)
            if (m->references == 0 && m->search && nrv::NamesEqualNoCase(m->name, name))
                return m.get();
        return nullptr;
    }

    // Takes a module out of the table; the caller unmaps what it returns.
    void* Remove(LoadedModule* m) {
        void* library = m->library;
        std::erase_if(loaded, [m](const auto& p) { return p.get() == m; });
        return library;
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

// The search directories as they are before a bare name is looked for.
NameSearch StartSearch() {
    NameSearch search;
    search.driveRoot = nrv::Machine::Current().DriveRoot();
    search.directories = nrv::SearchDirectories();
    for (const auto& dir : search.directories) {
        std::filesystem::path host;
        if (nrv::ResolveWindowsPath(dir, host) != ERROR_SUCCESS) break;
        search.before.emplace_back(host, DirectoryIdentity(host));
    }
    return search;
}

// The search that found FILE, down to the directories before FILE's own; nothing when FILE is
// in none of them.
std::optional<NameSearch> FinishSearch(NameSearch search, const std::filesystem::path& file) {
    for (std::size_t i = 0; i < search.before.size(); ++i) {
        std::error_code ec;
        if (std::filesystem::weakly_canonical(search.before[i].first, ec) == file.parent_path()) {
            search.before.resize(i);
            return search;
        }
    }
    return std::nullopt;
}

// Whether a search for the bare name of the kept image M would find M's file as it was.
bool StillFoundByName(const LoadedModule& m) {
    const NameSearch& search = *m.search;
    bool same = false;
    nrv::ApiCall(nrv::ApiFamily::Other, [&] {
        same = nrv::Machine::Current().DriveRoot() == search.driveRoot &&
               nrv::SearchDirectories() == search.directories;
    });
    if (!same) return false;
    for (const auto& [dir, identity] : search.before)
        if (!(DirectoryIdentity(dir) == identity)) return false;
    return IdentityAt(m.file) == m.identity;
}

// Makes the mapped module M loaded: its first reference, then its entry's attach. An attach
// that fails is followed by the detach, and the image is unmapped.
HMODULE Attached(ModuleTable& table, LoadedModule* m) {
    {
        std::lock_guard lock(table.lock);
        m->references = 1;
    }
    if (!m->entry || m->entry(HandleOf(m), DLL_PROCESS_ATTACH, nullptr)) return HandleOf(m);
    m->entry(HandleOf(m), DLL_PROCESS_DETACH, nullptr);
    void* library = nullptr;
    {
        std::lock_guard lock(table.lock);
        library = table.Remove(m);
    }
    dlclose(library);
    return FailLoad(ERROR_DLL_INIT_FAILED);
}

}  // namespace

HMODULE LoadLibrary(LPCSTR lpLibFileName) {
    if (!lpLibFileName) return FailLoad(ERROR_INVALID_PARAMETER);
    const std::string name = CompletedName(lpLibFileName);
    const std::string fileName = FileNameOf(name);
    if (fileName.empty()) return FailLoad(ERROR_MOD_NOT_FOUND);
    auto& table = Modules();
    std::lock_guard loader(table.loaderLock);
    LoadedModule* kept = nullptr;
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
            kept = table.KeptByName(fileName);
        }
    }
    if (kept && StillFoundByName(*kept)) return Attached(table, kept);
    nrv::DriveFile opened;
    std::filesystem::path file;
    std::optional<NameSearch> search;
    DWORD error = ERROR_SUCCESS;
    if (!nrv::ApiCall(nrv::ApiFamily::Other, [&] {
            if (!HasDirectory(name)) search = StartSearch();
            error = LocateFile(name, opened, file);
            if (error == ERROR_SUCCESS && search) search = FinishSearch(std::move(*search), file);
        }))
        return nullptr;
    if (error != ERROR_SUCCESS) return FailLoad(error);
    struct stat st {};
    if (fstat(opened.Fd(), &st) != 0) return FailLoad(ERROR_MOD_NOT_FOUND);
    const FileIdentity identity = IdentityOf(st);
    LoadedModule* mapped = nullptr;
    {
        std::lock_guard lock(table.lock);
        mapped = table.ByFile(file);
        if (mapped && mapped->references > 0) return Counted(mapped);
        // The image keeps its own descriptor, the name it was mapped under.
        if (mapped && mapped->identity == identity && search) mapped->search = std::move(search);
    }
    if (mapped && mapped->identity == identity) return Attached(table, mapped);
    if (mapped) {
        // The file was replaced or rewritten since its image was kept: that image goes.
        void* library = nullptr;
        {
            std::lock_guard lock(table.lock);
            library = table.Remove(mapped);
        }
        dlclose(library);
    }
    // The library's initialisation may load modules of its own (the loader lock is the
    // thread's). The loader reads the file that was opened, whatever has become of its name since.
    void* library = dlopen(opened.DescriptorPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return FailLoad(IsElfFile(opened) ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    auto m = std::make_unique<LoadedModule>();
    m->kind = ModuleKind::File;
    m->name = file.filename().string();
    m->file = file;
    m->library = library;
    m->image = std::move(opened);
    m->identity = identity;
    m->entry = reinterpret_cast<DllEntryFn>(OwnSymbol(library, "DllMain"));
    if (m->entry) m->search = std::move(search);
    m->references = 0;
    LoadedModule* added = m.get();
    {
        std::lock_guard lock(table.lock);
        table.loaded.push_back(std::move(m));
    }
    return Attached(table, added);
}

BOOL FreeLibrary(HMODULE hLibModule) {
    auto& table = Modules();
    std::lock_guard loader(table.loaderLock);
    DllEntryFn entry = nullptr;
    void* library = nullptr;
    {
        std::lock_guard lock(table.lock);
        LoadedModule* m = table.ByHandle(hLibModule);
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (m->pinned || --m->references > 0) return TRUE;
        entry = m->entry;
        if (!entry) library = table.Remove(m);
    }
    // A DLL with an entry is detached and its image kept; any other is unmapped, its
    // finalisation run. Either may free modules of its own.
    if (entry) {
        entry(hLibModule, DLL_PROCESS_DETACH, nullptr);
    } else if (library) {
        dlclose(library);
    }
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
        if (m && m->references == 0) m = nullptr;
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
