// What another user of the host can do to a machine: its files are its owner's, and so is the
// directory its sockets are in, so he can neither take a socket's name nor reach one; and where
// a socket is reached all the same (its directories opened by hand), it checks who speaks to it.
// The other user is "nobody", which only a test run as root can be: elsewhere these tests skip.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/kernel32/named_pipes.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_sockets.h"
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

std::optional<nrvtest::CommandResult> Foreign(const std::string& kind,
                                              const std::filesystem::path& to,
                                              const std::string& bytes = "") {
    std::vector<std::string> argv = {FOREIGN_SENDER_BIN, kind, to.string()};
    if (kind != "squat") argv.push_back(Hex(bytes));
    return nrvtest::RunAsAnotherUser(argv);
}

std::filesystem::path SocketOf(const std::string& name) {
    return nrv::MachineSocketDirectory() / name;
}

// Paths opened to everyone by hand for a while: a directory lets everyone through, a socket
// lets everyone connect.
class OpenedByHand {
public:
    explicit OpenedByHand(const std::vector<std::filesystem::path>& paths) {
        for (const auto& p : paths) Open(p);
    }
    ~OpenedByHand() {
        for (const auto& [path, mode] : modes_) chmod(path.c_str(), mode);
    }

private:
    void Open(const std::filesystem::path& p) {
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
        modes_[p] = st.st_mode & 07777;
        ASSERT_EQ(chmod(p.c_str(), S_ISDIR(st.st_mode) ? 0711 : 0666), 0) << p;
    }
    std::map<std::filesystem::path, mode_t> modes_;
};

// The way to the machine's directory, as open as a host's directories are: what stops another
// user is then the machine's own.
std::vector<std::filesystem::path> WayToTheMachine() {
    return {nrv::Machine::Current().Root().parent_path()};
}

// The machine's own fence taken down as well, down to one socket: what stops another user is
// then the check of his credentials.
std::vector<std::filesystem::path> WayToTheSocket(const std::filesystem::path& socket) {
    std::vector<std::filesystem::path> way = WayToTheMachine();
    for (auto p = socket; p != way.front(); p = p.parent_path()) way.push_back(p);
    return way;
}

std::string EndpointOf(HWND window) {
    for (const auto& w : nrv::desktop::TopLevelWindows())
        if (w.hwnd == window) return w.endpoint;
    return {};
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

// The sockets' directory is the owner's alone, and is made so again when it was opened; a
// socket it holds is its owner's.
TEST(ForeignUser, TheSocketsAreInADirectoryOfTheOwnersAlone) {
    nrvtest::TestMachine machine;
    HANDLE first = CreateNamedPipe("\\\\.\\pipe\\NrvOwn", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                   512, 512, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    struct stat st {};
    ASSERT_EQ(lstat(nrv::MachineSocketDirectory().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u) << std::oct << st.st_mode;
    const auto socket = SocketOf(nrv::PipeSocketName("NrvOwn"));
    ASSERT_EQ(lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    CloseHandle(first);
    EXPECT_NE(lstat(socket.c_str(), &st), 0) << "the pipe's socket outlived its last instance";

    ASSERT_EQ(chmod(nrv::MachineSocketDirectory().c_str(), 0777), 0);
    HANDLE second = CreateNamedPipe("\\\\.\\pipe\\NrvOwn", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                    512, 512, 0, nullptr);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    ASSERT_EQ(stat(nrv::MachineSocketDirectory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << std::oct << st.st_mode;
    CloseHandle(second);
}

// Another user cannot take the name of a pipe, of a window's endpoint or of the DMI service
// layer before the machine's program binds it, so the program starts as if he were not there.
TEST(ForeignUser, AnotherUserCannotTakeASocketsName) {
    nrvtest::TestMachine machine;
    // The directory is there, as once any program of the machine has bound a socket.
    HANDLE made = CreateNamedPipe("\\\\.\\pipe\\NrvFirst", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                  512, 512, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    OpenedByHand reachable(WayToTheMachine());
    for (const std::string& name :
         {nrv::PipeSocketName("NrvTaken"), std::string("dmi-service-layer"),
          std::string("desktop-1-0000000000000000")}) {
        auto squat = Foreign("squat", SocketOf(name));
        if (!squat) GTEST_SKIP() << "needs root to run a sender as another user";
        EXPECT_EQ(squat->exitCode, 1) << name << " was taken";
        EXPECT_NE(squat->err.find("Permission denied"), std::string::npos) << squat->err;
    }
    HANDLE server = CreateNamedPipe("\\\\.\\pipe\\NrvTaken", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                    512, 512, 0, nullptr);
    EXPECT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(server);
    CloseHandle(made);
}

// Another user cannot send to a window's endpoint; with its directories opened to him by hand,
// his datagram is dropped, and the owner's, sent after it on the same endpoint, arrives.
TEST(ForeignUser, AWindowHearsNothingFromAnotherUser) {
    nrvtest::TestMachine machine;
    WNDCLASS cls{};
    cls.lpfnWndProc = Listening;
    cls.lpszClassName = "NrvForeignTarget";
    ASSERT_TRUE(RegisterClass(&cls));
    HWND window = CreateWindowEx(0, cls.lpszClassName, "alvo", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    const std::string endpoint = EndpointOf(window);
    ASSERT_FALSE(endpoint.empty());
    g_heard.clear();
    const std::string datagram = nrv::PostDatagram(window, WM_USER + 1, 0, 0);
    std::optional<nrvtest::CommandResult> forged;
    {
        OpenedByHand reachable(WayToTheMachine());
        forged = Foreign("datagram", SocketOf(endpoint), datagram);
    }
    if (!forged) GTEST_SKIP() << "needs root to run a sender as another user";
    EXPECT_EQ(forged->exitCode, 1) << "another user reached the endpoint";
    {
        OpenedByHand open(WayToTheSocket(SocketOf(endpoint)));
        forged = Foreign("datagram", SocketOf(endpoint), datagram);
        EXPECT_EQ(forged->exitCode, 0) << forged->err;
    }
    ASSERT_EQ(nrv::PostToProcess(endpoint, window, WM_USER + 2, 0, 0), nrv::Delivery::Done);
    ASSERT_TRUE(nrvtest::WaitUntil([] {
        nrv::PumpMessages();
        return !g_heard.empty();
    }));
    EXPECT_EQ(g_heard, std::vector<UINT>{WM_USER + 2});
    DestroyWindow(window);
}

// Another user cannot connect to a pipe; with its directories opened to him by hand, he is not
// handed an instance: the server hears no request from him, and its next client is served as
// before.
TEST(ForeignUser, APipeServerTakesNoClientFromAnotherUser) {
    nrvtest::TestMachine machine;
    HANDLE server = CreateNamedPipe("\\\\.\\pipe\\NrvForeign", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                    1, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // The open word, then a request: what any client says first.
    const auto socket = SocketOf(nrv::PipeSocketName("NrvForeign"));
    const std::string request = "O" + std::string(267, 'x');
    std::optional<nrvtest::CommandResult> forged;
    {
        OpenedByHand reachable(WayToTheMachine());
        forged = Foreign("stream", socket, request);
    }
    if (!forged) GTEST_SKIP() << "needs root to run a sender as another user";
    EXPECT_EQ(forged->exitCode, 1) << "another user reached the pipe";
    {
        OpenedByHand open(WayToTheSocket(socket));
        forged = Foreign("stream", socket, request);
        EXPECT_EQ(forged->exitCode, 0) << forged->err;
        EXPECT_EQ(forged->out, "") << "the server answered another user";
    }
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
