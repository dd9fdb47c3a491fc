#include "platform/machine/drive_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/message_table.h"
#include "platform/include/processes.h"
#include "platform/include/version_info.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Swaps the machine file `target` between a file of the drive (a hard link to `inside`) and a link
// to `outside`, a host file beyond the drive, each by one rename, until stopped.
class Swapper {
public:
    Swapper(const fs::path& target, const fs::path& inside, const fs::path& outside)
        : thread_([=, this] {
              const fs::path asFile = target.parent_path() / ".swap-file";
              const fs::path asLink = target.parent_path() / ".swap-link";
              for (long i = 0; i < kMaxSwaps && !stop_; ++i) {
                  unlink(asFile.c_str());
                  unlink(asLink.c_str());
                  if (link(inside.c_str(), asFile.c_str()) == 0)
                      rename(asFile.c_str(), target.c_str());
                  if (symlink(outside.c_str(), asLink.c_str()) == 0)
                      rename(asLink.c_str(), target.c_str());
              }
          }) {}
    ~Swapper() {
        stop_ = true;
        thread_.join();
    }

private:
    static constexpr long kMaxSwaps = 10'000'000;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One way in that the layer opens a machine file by: `Reached` runs it once on the Windows path
// and tells whether it got to the host file outside the drive.
struct Opener {
    const char* what;
    const char* inside;  // the file of the drive the machine name stands for, below C:\WINNT
    int tries;
    std::function<bool(const std::string& windowsPath, const fs::path& outside)> reached;
};

bool ReadReachesOutside(const std::string& path, const fs::path&) {
    HANDLE h =
        CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buffer[16] = {};
    DWORD got = 0;
    ReadFile(h, buffer, sizeof buffer - 1, &got, nullptr);
    CloseHandle(h);
    return std::string(buffer, got) == "outside\n";
}

bool WriteReachesOutside(const std::string& path, const fs::path& outside) {
    HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        DWORD put = 0;
        WriteFile(h, "W", 1, &put, nullptr);
        CloseHandle(h);
    }
    return Contents(outside) != "outside\n";
}

// The outside file is text: a module, resource or message file read from it is no ELF file.
bool LoadReachesOutside(const std::string& path, const fs::path&) {
    HMODULE m = LoadLibrary(path.c_str());
    if (m) FreeLibrary(m);
    return !m && GetLastError() == ERROR_BAD_EXE_FORMAT;
}

bool VersionReachesOutside(const std::string& path, const fs::path&) {
    DWORD handle = 0;
    return GetFileVersionInfoSize(path.c_str(), &handle) == 0 && GetLastError() == ERROR_BAD_FORMAT;
}

bool MessageFileReachesOutside(const std::string& path, const fs::path&) {
    nrv::MessageTable table;
    return nrv::ReadMessageTableFile(path, table) == ERROR_BAD_FORMAT;
}

// The outside "program" is a script that leaves a mark beside itself.
bool ProgramReachesOutside(const std::string& path, const fs::path& outside) {
    STARTUPINFO si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string commandLine = path;
    if (CreateProcess(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return fs::exists(outside.string() + ".ran");
}

// Whatever is swapped in between the check of a path and its use, no open leaves the drive.
TEST(DriveFiles, NoWayInReachesOutsideTheDriveWhileItsFileIsSwappedForALink) {
    nrvtest::TestMachine m;
    const fs::path drive = nrv::Machine::Current().DriveRoot();
    const fs::path away = nrvtest::MakeTempDir("nrv-outside-");
    const fs::path system = drive / "WINNT" / "System32";
    const fs::path swapDir = drive / "SWAP";
    fs::create_directories(swapDir);
    std::ofstream(swapDir / "PLAIN.TXT") << "inside\n";
    std::ofstream(swapDir / "RUN.EXE") << "#!/bin/sh\nexit 0\n";
    fs::permissions(swapDir / "RUN.EXE", fs::perms::owner_all);
    fs::copy_file(system / "TESTVER.DLL", swapDir / "TESTVER.DLL");

    const Opener openers[] = {
        {"read", "PLAIN.TXT", 3000, ReadReachesOutside},
        {"write", "PLAIN.TXT", 3000, WriteReachesOutside},
        {"module", "TESTVER.DLL", 1000, LoadReachesOutside},
        {"version resource", "TESTVER.DLL", 3000, VersionReachesOutside},
        {"message file", "TESTVER.DLL", 3000, MessageFileReachesOutside},
        {"program", "RUN.EXE", 150, ProgramReachesOutside},
    };
    for (const auto& opener : openers) {
        SCOPED_TRACE(opener.what);
        const fs::path outside = away / (std::string(opener.what) + ".txt");
        if (std::string(opener.what) == "program") {
            std::ofstream(outside) << "#!/bin/sh\ntouch '" << outside.string() << ".ran'\n";
            fs::permissions(outside, fs::perms::owner_all);
        } else {
            std::ofstream(outside) << "outside\n";
        }
        // The name has an extension, so no opener completes it to another file; and the check
        // sees the outside file where a way in does reach it (here through a hard link; a write
        // makes such a file a private copy first, so it never shows there).
        const fs::path target = swapDir / "TARGET.DAT";
        const std::string outsideText = Contents(outside);
        fs::remove(target);
        fs::create_hard_link(outside, target);
        if (std::string(opener.what) != "write") {
            EXPECT_TRUE(opener.reached("C:\\SWAP\\TARGET.DAT", outside));
        }
        fs::remove(target);
        fs::remove(outside.string() + ".ran");
        std::ofstream(outside, std::ios::trunc) << outsideText;
        int reached = 0;
        {
            Swapper swapper(target, swapDir / opener.inside, outside);
            for (int i = 0; i < opener.tries; ++i)
                reached += opener.reached("C:\\SWAP\\TARGET.DAT", outside);
        }
        EXPECT_EQ(reached, 0);
    }
    fs::remove_all(away);
}

// A link is followed while it stays on the drive; the drive's own directory opens as ".".
TEST(DriveFiles, LinksThatStayOnTheDriveAreFollowedAndOthersRefused) {
    nrvtest::TestMachine m;
    const fs::path drive = nrv::Machine::Current().DriveRoot();
    fs::create_directories(drive / "A");
    std::ofstream(drive / "A" / "F.TXT") << "f";
    fs::create_symlink("../A/F.TXT", drive / "A" / "UP.TXT");
    fs::create_symlink("/etc/hostname", drive / "A" / "HOST.TXT");
    fs::create_symlink("/proc/self/root/etc/hostname", drive / "A" / "MAGIC.TXT");
    fs::create_symlink("../../..", drive / "A" / "CLIMB");
    struct Case {
        fs::path path;
        DWORD expected;
    } cases[] = {
        {drive / "A" / "F.TXT", ERROR_SUCCESS},
        {drive / "A" / "UP.TXT", ERROR_SUCCESS},
        {drive, ERROR_SUCCESS},
        {drive / "A" / "HOST.TXT", ERROR_ACCESS_DENIED},
        {drive / "A" / "MAGIC.TXT", ERROR_ACCESS_DENIED},
        {drive / "A" / "CLIMB" / "etc", ERROR_ACCESS_DENIED},
        {drive / ".." / "x", ERROR_ACCESS_DENIED},
        {"/etc/hostname", ERROR_ACCESS_DENIED},
        {drive / "A" / "NONE.TXT", ERROR_FILE_NOT_FOUND},
        {drive / "A" / "F.TXT" / "x", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        nrv::DriveFile file;
        EXPECT_EQ(nrv::OpenInDrive(c.path, O_RDONLY, file), c.expected) << c.path;
        EXPECT_EQ(file.Fd() >= 0, c.expected == ERROR_SUCCESS) << c.path;
    }
    nrv::DriveFile up;
    ASSERT_EQ(nrv::OpenInDrive(drive / "A" / "UP.TXT", O_RDONLY, up), ERROR_SUCCESS);
    EXPECT_EQ(up.HostPath(), fs::canonical(drive / "A" / "F.TXT"));
}

}  // namespace
