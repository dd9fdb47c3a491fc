#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

constexpr const char* kPipe = "\\\\.\\pipe\\NrvTestPipe";

TEST(NamedPipes, AClientsBytesReachTheServerAndTheAnswerComesBack) {
    nrvtest::TestMachine machine;
    HANDLE server =
        CreateNamedPipe(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::string heard;
    std::thread serving([&] {
        // A client may have come before the server asks, as on Windows.
        ASSERT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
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

// An instance takes one client: the next CreateFile fails at once with ERROR_PIPE_BUSY (it never
// waits in connect), WaitNamedPipe waits only its time-out, and an instance listening again is
// found by both. A pipe with no server is not waited for.
TEST(NamedPipes, ABusyPipeIsToldAtOnceAndWaitedForOnlyItsTimeOut) {
    nrvtest::TestMachine machine;
    HANDLE server =
        CreateNamedPipe(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    auto open = [] {
        return CreateFile(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                          nullptr);
    };
    HANDLE first = open();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(open(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
    }
    EXPECT_FALSE(WaitNamedPipe(kPipe, 100));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));

    ASSERT_FALSE(ConnectNamedPipe(server, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
    DisconnectNamedPipe(server);
    CloseHandle(first);
    std::thread serving([&] {
        EXPECT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    });
    EXPECT_TRUE(nrvtest::WaitUntil([] { return WaitNamedPipe(kPipe, 100) != FALSE; }));
    HANDLE second = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return (second = open()) != INVALID_HANDLE_VALUE; }));
    serving.join();
    CloseHandle(second);
    CloseHandle(server);

    EXPECT_FALSE(WaitNamedPipe("\\\\.\\pipe\\NoServer", NMPWAIT_WAIT_FOREVER));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Several instances of one name serve as many clients at once.
TEST(NamedPipes, EachInstanceServesAClientOfItsOwn) {
    nrvtest::TestMachine machine;
    HANDLE servers[3];
    for (HANDLE& s : servers) {
        s = CreateNamedPipe(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 3, 512, 512, 0, nullptr);
        ASSERT_NE(s, INVALID_HANDLE_VALUE);
    }
    HANDLE clients[3];
    for (HANDLE& c : clients) {
        c = CreateFile(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(c, INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(CreateFile(kPipe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
    std::string heard;
    for (int i = 0; i < 3; ++i) {
        DWORD done = 0;
        const char word = static_cast<char>('a' + i);
        ASSERT_TRUE(WriteFile(clients[i], &word, 1, &done, nullptr));
    }
    for (HANDLE s : servers) {
        char c = 0;
        DWORD done = 0;
        ASSERT_TRUE(ReadFile(s, &c, 1, &done, nullptr));
        heard += c;
    }
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, "abc");
    for (HANDLE h : clients) CloseHandle(h);
    for (HANDLE h : servers) CloseHandle(h);
}

}  // namespace
