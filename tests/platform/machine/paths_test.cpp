#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "tests/support/test_machine.h"

namespace {

TEST(Paths, MapWithoutRegardToCaseInsideTheDrive) {
    nrvtest::TestMachine m;
    std::filesystem::path host;
    ASSERT_EQ(nrv::ResolveWindowsPath("c:\\winnt\\SYSTEM32", host), ERROR_SUCCESS);
    EXPECT_EQ(host, m.Root() / "drive_c" / "WINNT" / "System32");
    ASSERT_EQ(nrv::ResolveWindowsPath("C:/WINNT/System32/new.txt", host), ERROR_SUCCESS);
    EXPECT_EQ(host.filename(), "new.txt");
    EXPECT_EQ(nrv::WindowsPathOf(m.Root() / "drive_c" / "WINNT"), "C:\\WINNT");
}

TEST(Paths, RefuseWhatWouldLeaveTheMachine) {
    nrvtest::TestMachine m;
    std::filesystem::create_symlink("/etc", m.Root() / "drive_c" / "out");
    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {
        {"C:\\..\\machine.json", ERROR_ACCESS_DENIED},
        {"C:\\WINNT\\..\\..\\x", ERROR_ACCESS_DENIED},
        {"C:\\out\\passwd", ERROR_ACCESS_DENIED},
        {"C:\\OUT", ERROR_ACCESS_DENIED},
        {"D:\\x", ERROR_PATH_NOT_FOUND},
        {"", ERROR_INVALID_NAME},
        {"C:\\a*b", ERROR_INVALID_NAME},
        {"C:\\WINNT\\..\\WINNT", ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        std::filesystem::path host;
        EXPECT_EQ(nrv::ResolveWindowsPath(c.path, host), c.error) << c.path;
    }
}

TEST(Paths, SearchLooksInApplicationThenSystemThenWindowsDirectory) {
    nrvtest::TestMachine m;
    auto drive = m.Root() / "drive_c";
    std::filesystem::create_directories(drive / "App");
    std::ofstream(drive / "WINNT" / "ONLYWIN.DLL") << "x";
    std::ofstream(drive / "WINNT" / "BOTH.DLL") << "x";
    std::ofstream(drive / "WINNT" / "System32" / "Both.dll") << "x";
    std::ofstream(drive / "App" / "both.DLL") << "x";
    EXPECT_EQ(nrv::SearchMachineFile("onlywin.dll"), "C:\\WINNT\\ONLYWIN.DLL");
    EXPECT_EQ(nrv::SearchMachineFile("BOTH.DLL"), "C:\\WINNT\\System32\\Both.dll");
    setenv(nrv::kImagePathEnv, "C:\\App\\PROG.EXE", 1);
    EXPECT_EQ(nrv::SearchMachineFile("BOTH.DLL"), "C:\\App\\both.DLL");
    // The current directory is never searched.
    std::ofstream(drive / "Planted.exe") << "x";
    setenv(nrv::kCurrentDirEnv, "C:\\", 1);
    EXPECT_EQ(nrv::SearchMachineFile("PLANTED.EXE"), std::nullopt);
    unsetenv(nrv::kImagePathEnv);
    unsetenv(nrv::kCurrentDirEnv);
}

}  // namespace
