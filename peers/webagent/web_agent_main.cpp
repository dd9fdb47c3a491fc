// NRVWEBAG.EXE, started at boot on a machine with a web agent: serves the diagnostics page on
// the loopback interface until the machine shuts down. Only GET of the page is answered;
// requests are small and bounded in time as a whole (bounded_server.h), so no client can tie
// the server up, and the port is its own.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "peers/webagent/bounded_server.h"
#include "peers/webagent/diagnostics_page.h"
#include "peers/webagent/metrics_page.h"
#include "platform/include/nrv/extensions.h"

namespace {

constexpr const char* kPagePath = "/DMIAGENT/ALRTDIAG.HTM";
constexpr const char* kContentType = "text/html; charset=windows-1252";

bool SamePathNoCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

void Answer(const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/metrics") {
        response.set_content(nrvwebagent::MetricsPage(), nrvwebagent::kMetricsContentType);
        return;
    }
    // The two addresses the snap-ins register lead to the page.
    if (request.path == "/" || SamePathNoCase(request.path, "/DMIAGENT/") ||
        SamePathNoCase(request.path, "/DMIAGENT")) {
        response.set_content(std::string("<HTML><HEAD><TITLE>Agente da Web</TITLE></HEAD><BODY>"
                                         "<H1>Agente da Web</H1><P><A HREF=\"") +
                                 kPagePath + "\">Diagn\xF3stico de Alertas</A></P></BODY></HTML>\n",
                             kContentType);
        return;
    }
    if (!SamePathNoCase(request.path, kPagePath)) {
        response.status = 404;
        response.set_content(
            "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY><H1>Not Found</H1>"
            "<P>The requested URL was not found on this server.</P></BODY></HTML>\n",
            kContentType);
        return;
    }
    response.set_content(nrvwebagent::DiagnosticsPage(), kContentType);
}

// The shut-down's SIGTERM (or an interrupt) withdraws the port and ends the server cleanly. The
// signals are taken by one thread with sigwait, so nothing runs in a signal handler; the thread
// is joined before the server and the program's statics go, and when the server ends first it
// is sent the signal itself.
// The stop signals are blocked before any thread is made, so every thread inherits the mask and
// only the signal thread takes them.
sigset_t BlockStopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    return stops;
}

class SignalStop {
public:
    SignalStop(httplib::Server& server, const sigset_t& stops) : stops_(stops) {
        thread_ = std::thread([&server, this] {
            int signal = 0;
            sigwait(&stops_, &signal);
            if (ending_) return;
            nrv::PublishMachineWebAgentPort(0);
            server.stop();
        });
    }
    ~SignalStop() {
        ending_ = true;
        pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
    }
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

private:
    sigset_t stops_;
    std::atomic<bool> ending_{false};
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0) {
        std::printf(
            "usage: NRVWEBAG.EXE PORT\nServes %s on the loopback interface at PORT "
            "(0: any free port); publishes the port to the machine.\n",
            kPagePath);
        return argc == 2 ? 0 : 2;
    }
    char* end = nullptr;
    const long asked = std::strtol(argv[1], &end, 10);
    if (!*argv[1] || *end || asked < 0 || asked > 65535) {
        std::fprintf(stderr, "NRVWEBAG.EXE: PORT must be 0..65535, not %s\n", argv[1]);
        return 2;
    }
    int port = static_cast<int>(asked);
    const sigset_t stops = BlockStopSignals();
    nrvwebagent::BoundedServer server;
    SignalStop stop(server, stops);
    server.Get(".*", Answer);
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 404) return;
        response.set_content("<HTML><BODY><H1>Erro</H1></BODY></HTML>\n", kContentType);
    });
    const char* loopback = "127.0.0.1";
    if (port == 0) {
        port = server.bind_to_any_port(loopback);
        if (port <= 0) {
            std::fprintf(stderr, "NRVWEBAG.EXE: cannot listen on the loopback interface\n");
            return 1;
        }
    } else if (!server.bind_to_port(loopback, port)) {
        const int error = errno;
        if (error == EADDRINUSE)
            std::fprintf(stderr,
                         "NRVWEBAG.EXE: cannot listen on %s:%d: the port is taken by another "
                         "program\n",
                         loopback, port);
        else
            std::fprintf(stderr, "NRVWEBAG.EXE: cannot listen on %s:%d: %s\n", loopback, port,
                         std::strerror(error));
        return 1;
    }
    if (!nrv::PublishMachineWebAgentPort(port))
        std::fprintf(stderr, "NRVWEBAG.EXE: cannot publish port %d\n", port);
    return server.listen_after_bind() ? 0 : 1;
}
