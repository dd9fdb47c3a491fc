// The version page's line: the hardware interface library's FileVersion of its first
// translation and the program file's last-write date, each left out when it cannot be read.
#include "agent/settings/version_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "agent/res/string_ids.h"
#include "agent/res/string_table.h"
#include "platform/machine/paths.h"
#include "tests/agent/program_file.h"
#include "tests/support/test_machine.h"

namespace {

std::filesystem::path HostPath(const std::string& windowsPath) {
    std::filesystem::path host;
    EXPECT_EQ(nrv::ResolveWindowsPath(windowsPath, host), static_cast<DWORD>(ERROR_SUCCESS));
    return host;
}

const std::string kVersion = LoadAppString(IDS_VERSION_PAGE);

TEST(VersionLine, LibraryVersionAndProgramDateOnEachKind) {
    {
        nrvtest::TestMachine nt({"--platform", "nt4"});
        nrvtest::PutProgramFile("C:\\WINNT\\SYSTEM32\\NRVALERT.EXE", 1999, 3, 5);
        EXPECT_EQ(BuildVersionLine(2), kVersion + " 4.36  3-5-1999");
    }
    nrvtest::TestMachine w98({"--platform", "win98"});
    nrvtest::PutProgramFile("C:\\WINDOWS\\NrvAlert.exe", 2001, 12, 24);
    EXPECT_EQ(BuildVersionLine(1), kVersion + " 4.36  12-24-2001");
    // Without the library the version goes, the date stays; without the program, the date.
    std::filesystem::remove(HostPath("C:\\WINDOWS\\SYSTEM\\nrvhci.dll"));
    EXPECT_EQ(BuildVersionLine(1), kVersion + "  12-24-2001");
    std::filesystem::remove(HostPath("C:\\WINDOWS\\NrvAlert.exe"));
    EXPECT_EQ(BuildVersionLine(1), kVersion);
}

}  // namespace
