// Named pipes: stream sockets of the machine, one listening socket per pipe name in the server's
// process, among the machine's sockets (machine_sockets.h) under a name drawn from the pipe's.
//
// A pipe has instances, as on Windows: each CreateNamedPipe makes one, listening from the start,
// and each takes one client at a time. The server process takes every connection at once on a
// thread of its own (so no client ever waits in connect for a server that is busy) and reads the
// client's first word: "open" gets a listening instance or is told the pipe is busy, "query"
// (WaitNamedPipe) only learns whether one is listening. A connection that says nothing within
// kFirstWordTimeout, or that comes from a user who is not one of the machine's
// (machine_peers.h), is closed; a client checks the server's user the same way.
#include "platform/include/named_pipes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/case_fold.h"
#include "platform/base/handle_table.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/kernel32/named_pipes.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_peers.h"
#include "platform/machine/machine_sockets.h"

namespace nrv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kDefaultWaitMs = 50;
// Real time: the server's thread answers at once unless its whole process is stopped.
constexpr std::chrono::milliseconds kAnswerTimeout{1000};
constexpr std::chrono::milliseconds kFirstWordTimeout{250};

// A client's first word and the server's answer.
constexpr char kOpen = 'O', kQuery = 'Q';
constexpr char kAccepted = 'A', kListening = 'L', kBusy = 'B';

void SetBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// One client's connection, held by the ends that use it: a disconnect shuts it at once (which
// also ends a read waiting on it in another thread) and the last holder closes it.
class Connection {
public:
    explicit Connection(int fd) : fd_(fd) {}
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int Fd() const { return fd_; }
    void Shut() { shutdown(fd_, SHUT_RDWR); }

private:
    int fd_;
};

// The server side of one pipe name in this process: its listening socket, its instances and
// the thread that hands connections to them. It lives as long as its instances' handles.
class Listener {
public:
    // Binds the name; null when another program of the machine serves it.
    static std::shared_ptr<Listener> Open(const std::string& pipe) {
        const std::string name = PipeSocketName(pipe);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return nullptr;
        if (BindMachineSocket(fd, name) != 0) {
            close(fd);
            return nullptr;
        }
        std::string path = (MachineSocketDirectory() / name).string();
        if (listen(fd, 64) != 0) {
            unlink(path.c_str());
            close(fd);
            return nullptr;
        }
        return std::shared_ptr<Listener>(new Listener(fd, std::move(path)));
    }
    ~Listener() {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t woken = write(wake_, &one, sizeof one);
        thread_.join();
        unlink(path_.c_str());  // still ours: a socket that is served is never replaced
        close(fd_);
        close(wake_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::size_t AddInstance() {
        std::lock_guard lock(lock_);
        instances_.push_back({State::Listening, nullptr});
        return instances_.size() - 1;
    }
    void CloseInstance(std::size_t i) {
        std::lock_guard lock(lock_);
        if (instances_[i].connection) instances_[i].connection->Shut();
        instances_[i] = {State::Closed, nullptr};
        changed_.notify_all();
    }
    // ConnectNamedPipe: FALSE with ERROR_PIPE_CONNECTED when a client is there already.
    BOOL WaitForClient(std::size_t i) {
        std::unique_lock lock(lock_);
        Instance& instance = instances_[i];
        if (instance.state == State::Connected) {
            SetLastError(ERROR_PIPE_CONNECTED);
            return FALSE;
        }
        instance.state = State::Listening;
        changed_.wait(lock, [&] { return instances_[i].state != State::Listening; });
        if (instances_[i].state == State::Connected) return TRUE;
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    void Disconnect(std::size_t i) {
        std::lock_guard lock(lock_);
        Instance& instance = instances_[i];
        if (instance.connection) instance.connection->Shut();
        instance.connection = nullptr;
        if (instance.state == State::Connected) instance.state = State::Disconnected;
    }
    std::shared_ptr<Connection> ConnectionOf(std::size_t i) {
        std::lock_guard lock(lock_);
        return instances_[i].connection;
    }

private:
    enum class State { Listening, Connected, Disconnected, Closed };
    struct Instance {
        State state;
        std::shared_ptr<Connection> connection;
    };
    struct Unheard {
        int fd;
        Clock::time_point deadline;
    };

    Listener(int fd, std::string path)
        : fd_(fd), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), path_(std::move(path)) {
        thread_ = std::thread([this] { Serve(); });
    }

    void Serve() {
        std::vector<Unheard> unheard;
        std::vector<pollfd> polled;
        for (;;) {
            polled = {{wake_, POLLIN, 0}, {fd_, POLLIN, 0}};
            int timeout = -1;
            for (const auto& u : unheard) {
                polled.push_back({u.fd, POLLIN, 0});
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    u.deadline - Clock::now());
                const int ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
            if (poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) return;
            if (polled[0].revents) break;
            std::vector<Unheard> still;
            for (std::size_t i = 0; i < unheard.size(); ++i) {
                if (polled[i + 2].revents)
                    Hear(unheard[i].fd);
                else if (Clock::now() < unheard[i].deadline)
                    still.push_back(unheard[i]);
                else
                    close(unheard[i].fd);
            }
            unheard = std::move(still);
            if (!polled[1].revents) continue;
            for (;;) {
                const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (client < 0) break;
                if (!IsMachinePeerSocket(client)) {
                    close(client);
                    continue;
                }
                unheard.push_back({client, Clock::now() + kFirstWordTimeout});
            }
        }
        for (const auto& u : unheard) close(u.fd);
    }

    // The client's first word is there (or its end): it is answered, and an open that finds a
    // listening instance is handed to it.
    void Hear(int client) {
        char word = 0;
        if (recv(client, &word, 1, 0) != 1 || (word != kOpen && word != kQuery)) {
            close(client);
            return;
        }
        std::lock_guard lock(lock_);
        auto listening = std::find_if(instances_.begin(), instances_.end(), [](const Instance& i) {
            return i.state == State::Listening;
        });
        const bool free = listening != instances_.end();
        const char answer = !free ? kBusy : word == kQuery ? kListening : kAccepted;
        if (send(client, &answer, 1, MSG_NOSIGNAL) != 1 || answer != kAccepted) {
            close(client);
            return;
        }
        SetBlocking(client, true);
        *listening = {State::Connected, std::make_shared<Connection>(client)};
        changed_.notify_all();
    }

    const int fd_;
    const int wake_;
    const std::string path_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Instance> instances_;  // under lock_
    std::thread thread_;
};

// The listeners of this process, by pipe name; the last instance's handle closes one.
struct Listeners {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<Listener>> byName;
};
Listeners& Table() {
    static auto* table = new Listeners;  // outlives every thread's clean-up
    return *table;
}

class PipeEnd : public KernelObject {
public:
    // A server's instance.
    PipeEnd(std::shared_ptr<Listener> listener, FileAccess access)
        : listener_(std::move(listener)), instance_(listener_->AddInstance()), access(access) {}
    // A client's end.
    PipeEnd(std::shared_ptr<Connection> connection, FileAccess access)
        : client_(std::move(connection)), access(access) {}
    ~PipeEnd() override {
        if (listener_) listener_->CloseInstance(instance_);
    }

    bool IsServer() const { return listener_ != nullptr; }
    Listener& Server() { return *listener_; }
    std::size_t Instance() const { return instance_; }
    std::shared_ptr<Connection> Connected() {
        return listener_ ? listener_->ConnectionOf(instance_) : client_;
    }

private:
    const std::shared_ptr<Listener> listener_;  // null for a client's end
    const std::size_t instance_ = 0;
    const std::shared_ptr<Connection> client_;

public:
    const FileAccess access;
};

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Connects to the pipe's server and says `word`; on success `answer` is its answer and the
// returned connection is open. Otherwise the Windows error is returned: ERROR_FILE_NOT_FOUND
// (no server), ERROR_PIPE_BUSY (no room, or no answer in time), ERROR_ACCESS_DENIED (the socket
// is served by a user who is not one of the machine's).
DWORD Ask(const std::string& pipe, char word, char& answer, std::shared_ptr<Connection>& out) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return ERROR_NOT_ENOUGH_MEMORY;
    auto connection = std::make_shared<Connection>(fd);
    if (ConnectMachineSocket(fd, PipeSocketName(pipe)) != 0)
        return errno == EAGAIN ? ERROR_PIPE_BUSY : ERROR_FILE_NOT_FOUND;
    if (!IsMachinePeerSocket(fd)) return ERROR_ACCESS_DENIED;
    if (send(fd, &word, 1, MSG_NOSIGNAL) != 1) return ERROR_PIPE_BUSY;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(kAnswerTimeout.count())) != 1 || recv(fd, &answer, 1, 0) != 1)
        return ERROR_PIPE_BUSY;
    SetBlocking(fd, true);
    out = std::move(connection);
    return ERROR_SUCCESS;
}

}  // namespace

// A pipe's name may be long and hold any character but a backslash: its socket is named by
// the name's 64-bit FNV-1a hash, case folded as Windows compares pipe names.
std::string PipeSocketName(const std::string& pipe) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : FoldCase(pipe)) hash = (hash ^ c) * 0x100000001b3ull;
    char name[32];
    std::snprintf(name, sizeof name, "pipe-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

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
    char answer = 0;
    std::shared_ptr<Connection> connection;
    DWORD error = Ask(pipe, kOpen, answer, connection);
    if (error == ERROR_SUCCESS && answer != kAccepted) error = ERROR_PIPE_BUSY;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::make_shared<PipeEnd>(std::move(connection), access));
}

BOOL ReadPipe(HANDLE handle, void* buffer, DWORD size, DWORD& done) {
    auto end = LookupHandleAs<PipeEnd>(handle);
    if (!end->access.read) return Fail(ERROR_ACCESS_DENIED);
    auto connection = end->Connected();
    if (!connection) return Fail(end->IsServer() ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED);
    auto* out = static_cast<char*>(buffer);
    done = 0;
    while (done < size) {
        ssize_t n = recv(connection->Fd(), out + done, size - done, 0);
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
    auto connection = end->Connected();
    if (!connection) return Fail(end->IsServer() ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED);
    const auto* in = static_cast<const char*>(buffer);
    done = 0;
    while (done < size) {
        ssize_t n = send(connection->Fd(), in + done, size - done, MSG_NOSIGNAL);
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
        listener = nrv::Listener::Open(pipe);
        if (!listener) {
            // Another program of the machine serves the name.
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        t.byName[key] = listener;
    }
    nrv::FileAccess access{(dwOpenMode & PIPE_ACCESS_INBOUND) != 0,
                           (dwOpenMode & PIPE_ACCESS_OUTBOUND) != 0};
    SetLastError(ERROR_SUCCESS);
    return nrv::RegisterHandle(std::make_shared<nrv::PipeEnd>(listener, access));
}

BOOL ConnectNamedPipe(HANDLE hNamedPipe, LPOVERLAPPED) {
    auto end = nrv::LookupHandleAs<nrv::PipeEnd>(hNamedPipe);
    if (!end || !end->IsServer()) return nrv::Fail(ERROR_INVALID_HANDLE);
    return end->Server().WaitForClient(end->Instance());
}

BOOL DisconnectNamedPipe(HANDLE hNamedPipe) {
    auto end = nrv::LookupHandleAs<nrv::PipeEnd>(hNamedPipe);
    if (!end || !end->IsServer()) return nrv::Fail(ERROR_INVALID_HANDLE);
    end->Server().Disconnect(end->Instance());
    return TRUE;
}

BOOL WaitNamedPipe(LPCSTR lpNamedPipeName, DWORD nTimeOut) {
    std::string pipe;
    if (!lpNamedPipeName || !nrv::PipeNameOf(lpNamedPipeName, pipe))
        return nrv::Fail(ERROR_INVALID_NAME);
    DWORD timeout = nTimeOut == NMPWAIT_USE_DEFAULT_WAIT ? nrv::kDefaultWaitMs : nTimeOut;
    std::int64_t deadline = nrv::MachineNowMicros() + static_cast<std::int64_t>(timeout) * 1000;
    for (;;) {
        char answer = 0;
        std::shared_ptr<nrv::Connection> probe;
        const DWORD error = nrv::Ask(pipe, nrv::kQuery, answer, probe);
        if (error == ERROR_SUCCESS && answer == nrv::kListening) return TRUE;
        // No instance of the name at all: nothing to wait for, as on Windows.
        if (error != ERROR_SUCCESS && error != ERROR_PIPE_BUSY) return nrv::Fail(error);
        if (error == ERROR_SUCCESS && answer != nrv::kBusy) return nrv::Fail(ERROR_PIPE_BUSY);
        if (timeout != NMPWAIT_WAIT_FOREVER && nrv::MachineNowMicros() >= deadline)
            return nrv::Fail(ERROR_SEM_TIMEOUT);
        Sleep(5);
    }
}
