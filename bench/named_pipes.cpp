// What a named pipe costs: a client's whole visit (open, one request and its answer, close) and
// one request and answer on a pipe already open, each against a server thread that echoes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "tests/support/test_machine.h"

namespace {

constexpr const char* kPipe = "\\\\.\\pipe\\NrvBench";

// A server that answers every four bytes it reads with the same four, one client at a time,
// until it is told to stop.
class EchoServer {
public:
    EchoServer() {
        server_ =
            CreateNamedPipe(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
        thread_ = std::thread([this] { Serve(); });
    }
    ~EchoServer() {
        stop_ = true;
        HANDLE last = Open();  // the server's next client, which it waits for to hear the stop
        if (last != INVALID_HANDLE_VALUE) CloseHandle(last);
        thread_.join();
        CloseHandle(server_);
    }
    bool Ok() const { return server_ != INVALID_HANDLE_VALUE; }

    static HANDLE Open() {
        for (;;) {
            HANDLE client = CreateFile(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
            if (client != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return client;
            WaitNamedPipe(kPipe, 1000);  // the server is between two clients
        }
    }

private:
    void Serve() {
        for (;;) {
            if (!ConnectNamedPipe(server_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
                return;
            if (stop_) return;
            char word[4];
            DWORD n = 0;
            while (ReadFile(server_, word, sizeof word, &n, nullptr) && n == sizeof word &&
                   WriteFile(server_, word, n, &n, nullptr)) {
            }
            DisconnectNamedPipe(server_);
        }
    }

    HANDLE server_ = INVALID_HANDLE_VALUE;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool Ask(HANDLE client) {
    char word[4] = {'p', 'i', 'n', 'g'};
    DWORD n = 0;
    return WriteFile(client, word, sizeof word, &n, nullptr) &&
           ReadFile(client, word, sizeof word, &n, nullptr) && n == sizeof word;
}

void PipeVisit(benchmark::State& state) {
    nrvtest::TestMachine m;
    EchoServer server;
    if (!server.Ok()) return state.SkipWithError("no pipe");
    for (auto _ : state) {
        HANDLE client = EchoServer::Open();
        if (client == INVALID_HANDLE_VALUE || !Ask(client)) return state.SkipWithError("no answer");
        CloseHandle(client);
    }
}
BENCHMARK(PipeVisit)->UseRealTime();

void PipeRoundTrip(benchmark::State& state) {
    nrvtest::TestMachine m;
    EchoServer server;
    HANDLE client = server.Ok() ? EchoServer::Open() : INVALID_HANDLE_VALUE;
    if (client == INVALID_HANDLE_VALUE) return state.SkipWithError("no pipe");
    for (auto _ : state)
        if (!Ask(client)) return state.SkipWithError("no answer");
    CloseHandle(client);
}
BENCHMARK(PipeRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
