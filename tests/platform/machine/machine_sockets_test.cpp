// The machine's sockets: files in a directory of the machine, addressed the same way however
// long the machine's path, and a socket left by a program that ended taken over by the next.
#include "platform/machine/machine_sockets.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

int StreamSocket() {
    return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// A machine whose directory's path is far longer than a socket's address can hold still has
// pipes, and a name that would not fit is refused rather than cut short.
TEST(MachineSockets, AMachineWithALongPathServesItsPipes) {
    const auto base = nrvtest::MakeTempDir("nrvsockets");
    const auto root = base / std::string(120, 'd') / std::string(60, 'm');
    ASSERT_EQ(nrvtest::RunProgram({NRVMACHINE_BIN, "init", root.string()}).exitCode, 0);
    nrv::Machine::Use(root);
    HANDLE server = CreateNamedPipe("\\\\.\\pipe\\NrvLong", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                    512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
    HANDLE client = CreateFile("\\\\.\\pipe\\NrvLong", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    ASSERT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    DWORD n = 0;
    char heard[4] = {};
    ASSERT_TRUE(WriteFile(client, "long", 4, &n, nullptr));
    ASSERT_TRUE(ReadFile(server, heard, 4, &n, nullptr));
    EXPECT_EQ(std::string(heard, n), "long");
    CloseHandle(client);
    CloseHandle(server);

    const int fd = StreamSocket();
    EXPECT_EQ(nrv::BindMachineSocket(fd, std::string(100, 'n')), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(nrv::ConnectMachineSocket(fd, std::string(100, 'n')), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    for (const char* outside : {"../machine.json", ".."}) {
        EXPECT_EQ(nrv::BindMachineSocket(fd, outside), -1) << outside;
        EXPECT_EQ(errno, EINVAL);
    }
    close(fd);
    std::filesystem::remove_all(base);
}

// A socket left by a program that ended is taken over by the next one to bind its name, and
// swept away at boot; one a program still serves is neither.
TEST(MachineSockets, ASocketLeftBehindIsReplacedAndAServedOneIsNot) {
    nrvtest::TestMachine machine;
    const int served = StreamSocket();
    ASSERT_EQ(nrv::BindMachineSocket(served, "held"), 0);
    ASSERT_EQ(listen(served, 1), 0);
    const int second = StreamSocket();
    EXPECT_EQ(nrv::BindMachineSocket(second, "held"), -1);
    EXPECT_EQ(errno, EADDRINUSE);
    EXPECT_EQ(nrv::SweepMachineSockets(), 0);
    close(served);  // its program ends without removing it
    EXPECT_EQ(nrv::BindMachineSocket(second, "held"), 0);
    close(second);
    ASSERT_EQ(machine.Tool({"boot"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(nrv::MachineSocketDirectory() / "held"));
    machine.Tool({"shutdown"});
}

}  // namespace
