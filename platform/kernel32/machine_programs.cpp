#include "platform/kernel32/machine_programs.h"

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/error_mapping.h"
#include "platform/machine/drive_files.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/process_table.h"

extern char** environ;

namespace nrv {
namespace {

// The descriptor by which a started program reaches its image.
constexpr int kChildImageFd = 3;

bool HasDirectory(const std::string& name) {
    return name.find_first_of("\\/:") != std::string::npos;
}

bool HasExtension(const std::string& name) {
    auto slash = name.find_last_of("\\/:");
    return name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// Why a named path was not found: its file, or a directory on the way.
DWORD MissingPathError(const std::string& windowsPath) {
    std::filesystem::path host;
    DWORD error = ResolveWindowsPath(windowsPath, host);
    if (error != ERROR_SUCCESS) return error;
    std::error_code ec;
    return std::filesystem::is_directory(host.parent_path(), ec) ? ERROR_FILE_NOT_FOUND
                                                                 : ERROR_PATH_NOT_FOUND;
}

// A program that cannot be started for want of processes counts as short of memory, as on
// Windows; anything that is no file error means the file is no program.
DWORD SpawnError(int err) {
    return err == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : FileErrorFromErrno(err, ERROR_BAD_EXE_FORMAT);
}

bool IsOurVariable(const char* entry) {
    for (const char* name : {kMachineEnv, kMachineIdEnv, kImagePathEnv, kCommandLineEnv,
                             kCurrentDirEnv, kIdentityEnv}) {
        std::size_t n = std::strlen(name);
        if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
    }
    return false;
}

// The starter's environment, with what the machine tells its programs put in.
std::vector<std::string> ProgramEnvironment(const ProgramLaunch& launch, const std::string& image,
                                            const std::string& cwd) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!IsOurVariable(*e)) env.emplace_back(*e);
    env.push_back(std::string(kMachineEnv) + "=" + Machine::Current().Root().string());
    env.push_back(std::string(kMachineIdEnv) + "=" + Machine::Current().Id());
    env.push_back(std::string(kImagePathEnv) + "=" + image);
    env.push_back(std::string(kCommandLineEnv) + "=" + launch.commandLine);
    env.push_back(std::string(kCurrentDirEnv) + "=" + cwd);
    if (launch.asLocalSystem) env.push_back(std::string(kIdentityEnv) + "=LocalSystem");
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A program, not a library: a script, a static executable, or one the dynamic loader starts (a
// shared library such as a machine DLL has no interpreter and would only crash).
bool IsProgramHeader(int fd) {
    unsigned char head[2] = {};
    if (pread(fd, head, sizeof head, 0) == 2 && head[0] == '#' && head[1] == '!') return true;
    Elf64_Ehdr header{};
    if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    if (header.e_type == ET_EXEC) return true;
    if (header.e_type != ET_DYN || header.e_phentsize != sizeof(Elf64_Phdr)) return false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr entry{};
        const off_t at = static_cast<off_t>(header.e_phoff + i * sizeof entry);
        if (pread(fd, &entry, sizeof entry, at) != static_cast<ssize_t>(sizeof entry)) return false;
        if (entry.p_type == PT_INTERP) return true;
    }
    return false;
}

// The image by its descriptor (opened only to be found), read through a descriptor of its own.
bool IsProgramImage(int pathFd) {
    const std::string path = "/proc/self/fd/" + std::to_string(pathFd);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // unreadable: starting it tells
    const bool program = IsProgramHeader(fd);
    close(fd);
    return program;
}

// posix_spawn's attributes and file actions, released however the start ends.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

DWORD FindMachineProgram(const std::string& name, bool addExe, std::string& imagePath) {
    if (name.empty()) return ERROR_FILE_NOT_FOUND;
    std::string file = addExe && !HasExtension(name) ? name + ".EXE" : name;
    auto found = SearchMachineFile(file);
    if (!found) return HasDirectory(file) ? MissingPathError(file) : ERROR_FILE_NOT_FOUND;
    std::filesystem::path host;
    if (ResolveWindowsPath(*found, host) != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    imagePath = WindowsPathOf(host).value_or(*found);
    return ERROR_SUCCESS;
}

DWORD FindProgramOfCommandLine(const std::string& commandLine, std::string& imagePath) {
    return FindMachineProgram(SplitCommandLine(commandLine)[0], true, imagePath);
}

DWORD StartMachineProgram(const ProgramLaunch& launch, ProcessKey& started) {
    // The image and the current directory are opened beneath the drive and the child gets them
    // by descriptor: no link swapped in after the check reaches outside the machine.
    std::filesystem::path image, cwdHost;
    DriveFile imageFile, cwdDir;
    struct stat st {};
    if (ResolveWindowsPath(launch.imagePath, image) != ERROR_SUCCESS ||
        OpenInDrive(image, O_PATH, imageFile) != ERROR_SUCCESS || fstat(imageFile.Fd(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    if (!IsProgramImage(imageFile.Fd())) return ERROR_BAD_EXE_FORMAT;
    std::string cwd =
        launch.currentDirectory.empty() ? CurrentDirectory() : launch.currentDirectory;
    if (ResolveWindowsPath(cwd, cwdHost) != ERROR_SUCCESS ||
        OpenInDrive(cwdHost, O_PATH | O_DIRECTORY, cwdDir) != ERROR_SUCCESS)
        return ERROR_DIRECTORY;
    cwd = WindowsPathOf(cwdDir.HostPath()).value_or(cwd);
    std::string imagePath = WindowsPathOf(imageFile.HostPath()).value_or(launch.imagePath);

    std::vector<std::string> argv = SplitCommandLine(launch.commandLine);
    // The host shows the program by the image's name (ps, pgrep, top), whatever the command line
    // called it; the program reads its Windows command line whole from the environment.
    if (argv.empty()) argv.emplace_back();
    argv[0] = imagePath.substr(imagePath.find_last_of('\\') + 1);
    std::vector<std::string> env = ProgramEnvironment(launch, imagePath, cwd);
    auto argvPointers = Pointers(argv);
    auto envPointers = Pointers(env);

    SpawnSetup setup;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (launch.ownConsole) {
        flags |= POSIX_SPAWN_SETSID;
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    } else {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&setup.attr, 0);
    }
    posix_spawnattr_setflags(&setup.attr, flags);
    posix_spawn_file_actions_addfchdir_np(&setup.actions, cwdDir.Fd());
    // The child runs its image from a descriptor of its own (an interpreter reads a script by
    // that name after the start); no other handle crosses to it.
    if (imageFile.Fd() == kChildImageFd)
        imageFile = DriveFile(fcntl(imageFile.Fd(), F_DUPFD_CLOEXEC, kChildImageFd + 1));
    posix_spawn_file_actions_adddup2(&setup.actions, imageFile.Fd(), kChildImageFd);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, kChildImageFd + 1);

    pid_t pid = 0;
    const std::string childImage = "/proc/self/fd/" + std::to_string(kChildImageFd);
    int err = posix_spawn(&pid, childImage.c_str(), &setup.actions, &setup.attr,
                          argvPointers.data(), envPointers.data());
    if (err != 0) return SpawnError(err);

    // The child is ours until collected, so its /proc entry is there even if it has ended.
    started =
        ProcessKey{static_cast<int>(pid), ProcessStartTicks(static_cast<int>(pid)).value_or(0)};
    MachineProcess entry;
    entry.key = started;
    entry.imagePath = imagePath;
    entry.commandLine = launch.commandLine;
    entry.localSystem = launch.asLocalSystem;
    entry.user = launch.asLocalSystem ? "SYSTEM" : Machine::Current().Settings().user;
    entry.startedMicros = MachineNowMicros();
    RecordMachineProcess(entry);
    return ERROR_SUCCESS;
}

std::string ProgramStartErrorText(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return "no such program";
        case ERROR_PATH_NOT_FOUND:
            return "no such directory";
        case ERROR_ACCESS_DENIED:
            return "access denied";
        case ERROR_INVALID_NAME:
            return "not a valid file name";
        case ERROR_DIRECTORY:
            return "the current directory does not exist";
        case ERROR_BAD_EXE_FORMAT:
            return "not a program (a library, or a file of another kind)";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "not enough memory";
        case ERROR_SHARING_VIOLATION:
            return "the program file is in use";
        default:
            return "error " + std::to_string(error);
    }
}

}  // namespace nrv
