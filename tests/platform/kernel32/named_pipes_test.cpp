#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "tests/support/test_machine.h"

namespace {

constexpr const char* kPipe = "\\\\.\\pipe\\NrvTestPipe";

TEST(NamedPipes, AClientsBytesReachTheServerAndTheAnswerComesBack) {
    nrvtest::TestMachine machine;
    HANDLE server =
        CreateNamedPipe(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::string heard;
    std::thread serving([&] {
        ASSERT_TRUE(ConnectNamedPipe(server, nullptr));
        char buffer[5] = {};
        DWORD read = 0;
        ASSERT_TRUE(ReadFile(server, buffer, 5, &read, nullptr));
        heard.assign(buffer, read);
        DWORD written = 0;
        WriteFile(server, "ok", 2, &written, nullptr);
    });
    // Any letter case and either slash name the same pipe.
    EXPECT_TRUE(WaitNamedPipe("//./PIPE/nrvtestpipe", NMPWAIT_USE_DEFAULT_WAIT));
    HANDLE client = CreateFile("\\\\.\\PIPE\\nrvtestpipe", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(client, "hello", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    char answer[2] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(client, answer, 2, &read, nullptr));
    serving.join();
    EXPECT_EQ(heard, "hello");
    EXPECT_EQ(std::string(answer, read), "ok");
    // The server has gone on: the client reads the end of the pipe.
    DisconnectNamedPipe(server);
    EXPECT_FALSE(ReadFile(client, answer, 2, &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    CloseHandle(client);
    CloseHandle(server);
}

TEST(NamedPipes, APipeWithoutItsServerIsNotThere) {
    nrvtest::TestMachine machine;
    HANDLE client =
        CreateFile("\\\\.\\pipe\\NoServer", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(client, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateNamedPipe("\\\\.\\nopipe\\x", PIPE_ACCESS_DUPLEX, 0, 1, 0, 0, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    // A closed server takes its name with it.
    HANDLE server = CreateNamedPipe(kPipe, PIPE_ACCESS_DUPLEX, 0, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    CloseHandle(server);
    EXPECT_EQ(CreateFile(kPipe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

}  // namespace
