// Named pipes: stream sockets of the machine, one listening socket per pipe name in the server's
// process, named in the abstract namespace by the machine and the pipe's name.
#include "platform/include/named_pipes.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "platform/base/case_fold.h"
#include "platform/base/handle_table.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/kernel32/named_pipes.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"

namespace nrv {
namespace {

constexpr DWORD kDefaultWaitMs = 50;

struct Listener {
    int fd = -1;
    ~Listener() {
        if (fd >= 0) close(fd);
    }
};

// The listening sockets of this process, by pipe name; the last server end closes one.
struct Listeners {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<Listener>> byName;
};
Listeners& Table() {
    static auto* table = new Listeners;  // outlives every thread's clean-up
    return *table;
}

std::string SocketName(const std::string& pipe) {
    char machine[24];
    std::snprintf(machine, sizeof machine, "%016zx",
                  std::hash<std::string>{}(Machine::Current().Root().string()));
    return std::string("nrv-pipe-") + machine + "-" + FoldCase(pipe);
}

// Whether a server listens on the pipe, seen in the host's table of sockets without connecting
// (a connection would look like a client to the server).
bool Listening(const std::string& pipe) {
    std::ifstream sockets("/proc/net/unix");
    std::string line, wanted = " @" + SocketName(pipe);
    while (std::getline(sockets, line))
        if (line.size() >= wanted.size() &&
            line.compare(line.size() - wanted.size(), wanted.size(), wanted) == 0)
            return true;
    return false;
}

sockaddr_un Address(const std::string& pipe, socklen_t& length) {
    std::string name = SocketName(pipe);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t n = std::min(name.size(), sizeof address.sun_path - 2);
    std::memcpy(address.sun_path + 1, name.data(), n);  // the abstract namespace: a leading 0
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return address;
}

int Connect(const std::string& pipe) {
    socklen_t length = 0;
    sockaddr_un address = Address(pipe, length);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

class PipeEnd : public KernelObject {
public:
    PipeEnd(std::shared_ptr<Listener> listener, int fd, FileAccess access)
        : listener(std::move(listener)), access(access), fd_(fd) {}
    ~PipeEnd() override { Disconnect(); }

    int Fd() {
        std::lock_guard lock(mutex_);
        return fd_;
    }
    void SetFd(int fd) {
        std::lock_guard lock(mutex_);
        fd_ = fd;
    }
    void Disconnect() {
        std::lock_guard lock(mutex_);
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    const std::shared_ptr<Listener> listener;  // null for a client's end
    const FileAccess access;

private:
    std::mutex mutex_;
    int fd_;
};

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

bool PipeNameOf(const std::string& path, std::string& pipe) {
    if (path.size() < 9) return false;
    std::string prefix = FoldCase(path.substr(0, 9));
    std::replace(prefix.begin(), prefix.end(), '/', '\\');
    if (prefix != "\\\\.\\PIPE\\") return false;
    pipe = path.substr(9);
    return !pipe.empty();
}

bool IsPipeHandle(HANDLE handle) {
    return LookupHandleAs<PipeEnd>(handle) != nullptr;
}

HANDLE OpenPipe(const std::string& pipe, FileAccess access) {
    int fd = Connect(pipe);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::make_shared<PipeEnd>(nullptr, fd, access));
}

BOOL ReadPipe(HANDLE handle, void* buffer, DWORD size, DWORD& done) {
    auto end = LookupHandleAs<PipeEnd>(handle);
    if (!end->access.read) return Fail(ERROR_ACCESS_DENIED);
    int fd = end->Fd();
    if (fd < 0) return Fail(end->listener ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED);
    auto* out = static_cast<char*>(buffer);
    done = 0;
    while (done < size) {
        ssize_t n = recv(fd, out + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<DWORD>(n);
    }
    if (done == 0 && size > 0) return Fail(ERROR_BROKEN_PIPE);
    return TRUE;
}

BOOL WritePipe(HANDLE handle, const void* buffer, DWORD size, DWORD& done) {
    auto end = LookupHandleAs<PipeEnd>(handle);
    if (!end->access.write) return Fail(ERROR_ACCESS_DENIED);
    int fd = end->Fd();
    if (fd < 0) return Fail(end->listener ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED);
    const auto* in = static_cast<const char*>(buffer);
    done = 0;
    while (done < size) {
        ssize_t n = send(fd, in + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(ERROR_NO_DATA);  // the other end has closed
        done += static_cast<DWORD>(n);
    }
    return TRUE;
}

}  // namespace nrv

HANDLE CreateNamedPipe(LPCSTR lpName, DWORD dwOpenMode, DWORD, DWORD, DWORD, DWORD, DWORD,
                       LPSECURITY_ATTRIBUTES) {
    std::string pipe;
    if (!lpName || !nrv::PipeNameOf(lpName, pipe)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    nrv::Listeners& t = nrv::Table();
    std::lock_guard lock(t.lock);
    std::string key = nrv::FoldCase(pipe);
    auto listener = t.byName[key].lock();
    if (!listener) {
        listener = std::make_shared<nrv::Listener>();
        socklen_t length = 0;
        sockaddr_un address = nrv::Address(pipe, length);
        listener->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener->fd < 0 ||
            bind(listener->fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener->fd, 16) != 0) {
            // Another program of the machine serves the name.
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        t.byName[key] = listener;
    }
    nrv::FileAccess access{(dwOpenMode & PIPE_ACCESS_INBOUND) != 0,
                           (dwOpenMode & PIPE_ACCESS_OUTBOUND) != 0};
    SetLastError(ERROR_SUCCESS);
    return nrv::RegisterHandle(std::make_shared<nrv::PipeEnd>(listener, -1, access));
}

BOOL ConnectNamedPipe(HANDLE hNamedPipe, LPOVERLAPPED) {
    auto end = nrv::LookupHandleAs<nrv::PipeEnd>(hNamedPipe);
    if (!end || !end->listener) return nrv::Fail(ERROR_INVALID_HANDLE);
    if (end->Fd() >= 0) return nrv::Fail(ERROR_PIPE_CONNECTED);
    int fd = -1;
    do {
        fd = accept4(end->listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nrv::Fail(ERROR_BROKEN_PIPE);
    end->SetFd(fd);
    return TRUE;
}

BOOL DisconnectNamedPipe(HANDLE hNamedPipe) {
    auto end = nrv::LookupHandleAs<nrv::PipeEnd>(hNamedPipe);
    if (!end || !end->listener) return nrv::Fail(ERROR_INVALID_HANDLE);
    end->Disconnect();
    return TRUE;
}

BOOL WaitNamedPipe(LPCSTR lpNamedPipeName, DWORD nTimeOut) {
    std::string pipe;
    if (!lpNamedPipeName || !nrv::PipeNameOf(lpNamedPipeName, pipe))
        return nrv::Fail(ERROR_INVALID_NAME);
    DWORD timeout = nTimeOut == NMPWAIT_USE_DEFAULT_WAIT ? nrv::kDefaultWaitMs : nTimeOut;
    std::int64_t deadline = nrv::MachineNowMicros() + static_cast<std::int64_t>(timeout) * 1000;
    for (;;) {
        if (nrv::Listening(pipe)) return TRUE;
        if (timeout != NMPWAIT_WAIT_FOREVER && nrv::MachineNowMicros() >= deadline)
            return nrv::Fail(ERROR_SEM_TIMEOUT);
        Sleep(5);
    }
}
