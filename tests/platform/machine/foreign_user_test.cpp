// What another user of the host can do to a machine: its sockets are in the abstract namespace,
// which every user reaches, so each one checks who speaks to it; its files are its owner's. The
// other user is "nobody", which only a test run as root can be: elsewhere these tests skip.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/machine/desktop_db.h"
#include "platform/user32/windows/message_endpoint.h"
#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

std::vector<UINT> g_heard;

LRESULT CALLBACK Listening(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) g_heard.push_back(message);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

std::optional<nrvtest::CommandResult> Foreign(const std::string& kind, const std::string& to,
                                              const std::string& bytes) {
    return nrvtest::RunAsAnotherUser({FOREIGN_SENDER_BIN, kind, to, Hex(bytes)});
}

TEST(ForeignUser, TheMachineIsItsOwnersAlone) {
    nrvtest::TestMachine machine;
    struct stat st {};
    ASSERT_EQ(stat(machine.Root().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    // One made open to others before is closed to them again at its boot.
    ASSERT_EQ(chmod(machine.Root().c_str(), 0755), 0);
    ASSERT_EQ(machine.Tool({"boot"}).exitCode, 0);
    ASSERT_EQ(stat(machine.Root().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    machine.Tool({"shutdown"});
}

// A datagram that another user sends to a window's endpoint is dropped; the owner's, sent after
// it on the same endpoint, arrives.
TEST(ForeignUser, AWindowHearsNothingFromAnotherUser) {
    nrvtest::TestMachine machine;
    WNDCLASS cls{};
    cls.lpfnWndProc = Listening;
    cls.lpszClassName = "NrvForeignTarget";
    ASSERT_TRUE(RegisterClass(&cls));
    HWND window = CreateWindowEx(0, cls.lpszClassName, "alvo", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    std::string endpoint;
    for (const auto& w : nrv::desktop::TopLevelWindows())
        if (w.hwnd == window) endpoint = w.endpoint;
    ASSERT_FALSE(endpoint.empty());
    g_heard.clear();
    auto forged = Foreign("datagram", endpoint, nrv::PostDatagram(window, WM_USER + 1, 0, 0));
    if (!forged) GTEST_SKIP() << "needs root to run a sender as another user";
    EXPECT_EQ(forged->exitCode, 0) << forged->err;
    ASSERT_EQ(nrv::PostToProcess(endpoint, window, WM_USER + 2, 0, 0), nrv::Delivery::Done);
    ASSERT_TRUE(nrvtest::WaitUntil([] {
        nrv::PumpMessages();
        return !g_heard.empty();
    }));
    EXPECT_EQ(g_heard, std::vector<UINT>{WM_USER + 2});
    DestroyWindow(window);
}

// Another user who connects to a pipe is not handed an instance: the help broker hears no
// request from him, and its next client is served as before.
TEST(ForeignUser, APipeServerTakesNoClientFromAnotherUser) {
    nrvtest::TestMachine machine;
    HANDLE server = CreateNamedPipe("\\\\.\\pipe\\NrvForeign", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                    1, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // The open word, then a request: what any client says first.
    auto forged = Foreign("stream", "-NRVFOREIGN", "O" + std::string(267, 'x'));
    if (!forged) GTEST_SKIP() << "needs root to run a sender as another user";
    EXPECT_EQ(forged->exitCode, 0) << forged->err;
    EXPECT_EQ(forged->out, "") << "the server answered another user";
    HANDLE client = CreateFile("\\\\.\\pipe\\NrvForeign", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    ASSERT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    DWORD written = 0, read = 0;
    ASSERT_TRUE(WriteFile(client, "mine", 4, &written, nullptr));
    char heard[4] = {};
    ASSERT_TRUE(ReadFile(server, heard, 4, &read, nullptr));
    EXPECT_EQ(std::string(heard, read), "mine");
    CloseHandle(client);
    CloseHandle(server);
}

}  // namespace
