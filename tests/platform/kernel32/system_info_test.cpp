#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/include/handles.h"
#include "platform/include/os_version.h"
#include "platform/include/system_info.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

TEST(SystemInfo, GetVersionExReportsEachPlatformKind) {
    struct Case {
        const char* kind;
        DWORD platformId, major, minor, build;
        const char* servicePack;
    } cases[] = {
        {"win95", VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x04000457, " B"},
        {"win98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, " A "},
        {"nt351", VER_PLATFORM_WIN32_NT, 3, 51, 1057, "Service Pack 5"},
        {"nt4", VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6"},
        {"win2000", VER_PLATFORM_WIN32_NT, 5, 0, 2195, "Service Pack 4"},
    };
    for (const auto& c : cases) {
        nrvtest::TestMachine m({"--platform", c.kind});
        OSVERSIONINFO info;
        std::memset(&info, 0x55, sizeof info);
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionEx(&info)) << c.kind;
        EXPECT_EQ(info.dwPlatformId, c.platformId) << c.kind;
        EXPECT_EQ(info.dwMajorVersion, c.major) << c.kind;
        EXPECT_EQ(info.dwMinorVersion, c.minor) << c.kind;
        EXPECT_EQ(info.dwBuildNumber, c.build) << c.kind;
        EXPECT_STREQ(info.szCSDVersion, c.servicePack) << c.kind;
        EXPECT_EQ(info.szCSDVersion[sizeof info.szCSDVersion - 1], 0) << c.kind;
    }
}

TEST(SystemInfo, GetVersionExNeedsTheCallerToSetTheSize) {
    nrvtest::TestMachine m;
    for (DWORD size : {0u, 147u, 149u, 156u}) {
        OSVERSIONINFO info{};
        info.dwOSVersionInfoSize = size;
        SetLastError(0);
        EXPECT_FALSE(GetVersionEx(&info)) << size;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << size;
        EXPECT_EQ(info.dwMajorVersion, 0u) << size;
    }
}

TEST(SystemInfo, DirectoriesFollowTheBufferSizeRule) {
    nrvtest::TestMachine m({"--platform", "nt4"});
    char buffer[120];
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 8u);
    EXPECT_STREQ(buffer, "C:\\WINNT");
    EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), 17u);
    EXPECT_STREQ(buffer, "C:\\WINNT\\System32");
    // Too small by one (no room for the terminator): the size needed, buffer untouched.
    std::strcpy(buffer, "old");
    EXPECT_EQ(GetSystemDirectory(buffer, 17), 18u);
    EXPECT_STREQ(buffer, "old");
    EXPECT_EQ(GetWindowsDirectory(nullptr, 0), 9u);

    nrvtest::TestMachine win95({"--platform", "win95"});
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), 17u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
}

TEST(SystemInfo, ComputerNameCountsWithoutTheTerminator) {
    nrvtest::TestMachine m;
    char buffer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetComputerName(buffer, &size));
    EXPECT_STREQ(buffer, "NRVPC");
    EXPECT_EQ(size, 5u);
    size = 5;
    EXPECT_FALSE(GetComputerName(buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 6u);
}

TEST(SystemInfo, UserNameIsTheProcessIdentityCountedWithTheTerminator) {
    nrvtest::TestMachine m({"--user", "ana"});
    char buffer[UNLEN + 1];
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetUserName(buffer, &size));
    EXPECT_STREQ(buffer, "ana");
    EXPECT_EQ(size, 4u);

    setenv(nrv::kIdentityEnv, "LocalSystem", 1);
    size = 6;
    std::strcpy(buffer, "old");
    EXPECT_FALSE(GetUserName(buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(buffer, "old");
    size = 7;
    ASSERT_TRUE(GetUserName(buffer, &size));
    EXPECT_STREQ(buffer, "SYSTEM");
    EXPECT_EQ(size, 7u);
    unsetenv(nrv::kIdentityEnv);
}

}  // namespace
