#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/include/file_time.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/file_time_ticks.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/test_machine.h"

namespace {

HANDLE Open(const char* name, DWORD access, DWORD share) {
    return CreateFile(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadAll(HANDLE h) {
    std::string out;
    char buffer[4];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
    return out;
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(m.Root() / "drive_c" / "WINNT" / "Hello.txt") << "hello, machine";
    }
    nrvtest::TestMachine m;
};

TEST_F(Files, ReadWithoutRegardToCase) {
    HANDLE h = Open("c:\\winnt\\HELLO.TXT", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(ReadAll(h), "hello, machine");
    char c = 0;
    DWORD n = 9;
    EXPECT_TRUE(ReadFile(h, &c, 1, &n, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(n, 0u);
    OVERLAPPED at{};
    at.Offset = 7;
    char word[7] = {};
    ASSERT_TRUE(ReadFile(h, word, 7, &n, &at));
    EXPECT_EQ(std::string(word, n), "machine");
    EXPECT_EQ(at.InternalHigh, 7u);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, OpenFailuresCarryWindowsErrors) {
    std::filesystem::create_symlink("/etc/hostname", m.Root() / "drive_c" / "outside.txt");
    struct Case {
        const char* name;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"C:\\WINNT\\missing.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"C:\\NoDir\\missing.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"C:\\WINNT", OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"C:\\..\\machine.json", OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"C:\\outside.txt", OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"\\\\.\\pipe\\PIPE_CHECKADMIN", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"C:\\WINNT\\Hello.txt", 2 /* CREATE_ALWAYS */, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        HANDLE h =
            CreateFile(c.name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

TEST_F(Files, ShareModesDecideWhoMayOpenASecondHandle) {
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ,
                    SW = FILE_SHARE_WRITE;
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool admitted;
    } cases[] = {
        {R, SR, R, SR, true},
        {R, SR, W, SR | SW, false},  // the first denies writing
        {R, 0, R, SR | SW, false},   // the first denies reading
        {R, SR | SW, W, SR | SW, true},
        {R, SR | SW, R, 0, false},  // the second would deny the first's reading
        {W, SR, R, SR, false},      // the second would deny the first's writing
        {W, SR | SW, R | W, SR | SW, true},
        {0, 0, R | W, 0, true},  // no data access takes no part in sharing
    };
    for (const auto& c : cases) {
        HANDLE first = Open("C:\\WINNT\\Hello.txt", c.firstAccess, c.firstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open("C:\\winnt\\hello.txt", c.secondAccess, c.secondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.admitted)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
            << c.secondShare;
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        } else {
            CloseHandle(second);
        }
        CloseHandle(first);
    }
}

TEST_F(Files, ShareModesHoldAcrossProcessesAndEndWithTheProcess) {
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    pid_t child = fork();
    if (child == 0) {
        HANDLE h = Open("C:\\WINNT\\Hello.txt", GENERIC_READ, 0);
        char ok = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
        (void)!write(ready[1], &ok, 1);
        char wait;
        (void)!read(hold[0], &wait, 1);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    EXPECT_EQ(Open("C:\\WINNT\\Hello.txt", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    kill(child, SIGKILL);  // a process that dies leaves no share record behind
    waitpid(child, nullptr, 0);
    HANDLE h = Open("C:\\WINNT\\Hello.txt", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
}

TEST_F(Files, TimesAreKeptAndWritesStampTheMachineClock) {
    HANDLE h = Open("C:\\WINNT\\Hello.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SYSTEMTIME march{1999, 3, 0, 5, 10, 20, 30, 0};
    FILETIME written{};
    ASSERT_TRUE(SystemTimeToFileTime(&march, &written));
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
    FILETIME created{}, accessed{}, lastWrite{};
    ASSERT_TRUE(GetFileTime(h, &created, &accessed, &lastWrite));
    EXPECT_EQ(nrv::FileTimeTicks(lastWrite), nrv::FileTimeTicks(written));
    EXPECT_NE(nrv::FileTimeTicks(created), 0u);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&lastWrite, &st));
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wYear, 1999);

    nrv::MakeMachineClockVirtual(946'684'800'000'000);  // 2000-01-01 00:00 UTC
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "HELLO", 5, &n, nullptr));
    EXPECT_EQ(n, 5u);
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &lastWrite));
    EXPECT_EQ(nrv::FileTimeTicks(lastWrite),
              nrv::kFileTimeTicksAt1970 + 946'684'800ULL * 10'000'000);
    CloseHandle(h);

    HANDLE reader = Open("C:\\WINNT\\Hello.txt", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(ReadAll(reader), "HELLO, machine");
    EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reader);
}

TEST_F(Files, ChangingAnInstalledFileLeavesThePayloadAlone) {
    const auto installed = m.Root() / "drive_c" / "WINNT" / "System32" / "TESTVER.DLL";
    const auto payload = std::filesystem::path(NRV_TEST_PAYLOAD_DIR) / "TESTVER.DLL";
    struct stat before {};
    ASSERT_EQ(stat(payload.c_str(), &before), 0);
    if (!std::filesystem::equivalent(installed, payload))
        GTEST_SKIP()
            << "the machine and the payload lie on different file systems: installed by copy";

    HANDLE h = Open("C:\\WINNT\\System32\\testver.dll", GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME old = nrv::FileTimeFromTicks(nrv::kFileTimeTicksAt1970);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
    CloseHandle(h);

    struct stat after {};
    ASSERT_EQ(stat(payload.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_FALSE(std::filesystem::equivalent(installed, payload));
    EXPECT_EQ(std::filesystem::file_size(installed), std::filesystem::file_size(payload));
    EXPECT_EQ(std::filesystem::status(installed).permissions(),
              std::filesystem::status(payload).permissions());
    struct stat mine {};
    ASSERT_EQ(stat(installed.c_str(), &mine), 0);
    EXPECT_EQ(mine.st_mtim.tv_sec, 0);
}

}  // namespace
