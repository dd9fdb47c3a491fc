// WIN32SL.EXE and DMISP.EXE: the machine's DMI service layer. It answers the management
// interface commands and the DMI 2.0 client calls of the libraries from the machine's DMI
// description (dmi.json), re-read for every request so that `nrvmachine dmi set` takes effect at
// once; handles and the count of refused registrations belong to the run. On Windows NT it is the
// service "WIN32SL", which stops answering when it is stopped; on Windows 95/98 a program that
// answers until the machine ends it.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "peers/dmi/model/dmi_description.h"
#include "peers/dmi/model/dmi_wire.h"
#include "peers/dmi/servicelayer/service_layer_answers.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/os_version.h"
#include "platform/include/sync_objects.h"
#include "platform/include/winsvc.h"

using namespace nrvpeer::dmi;

namespace {

struct ServiceLayer {
    std::mutex lock;
    ServiceLayerState state;  // guarded by lock
};

// A command the layer took: acknowledged at once, answered after the description's delay, or
// never (the connection stays open until the library gives up on it).
void ServeInvoke(ServiceLayer& layer, int fd, const DmiDescription& d,
                 const std::vector<std::uint8_t>& block) {
    CommandAnswer answer;
    {
        std::lock_guard guard(layer.lock);
        answer = AnswerCommand(d, layer.state, block);
    }
    if (!WriteFrame(fd, answer.status, {}) || answer.status != kDmiOk) return;
    if (d.neverAnswers) {
        char byte;
        while (recv(fd, &byte, 1, 0) > 0) {
        }
        return;
    }
    if (d.answerDelayMs > 0) Sleep(d.answerDelayMs);
    std::vector<std::uint8_t> body;
    AppendWord(body, static_cast<std::uint32_t>(answer.blockWords.size()));
    for (auto [offset, value] : answer.blockWords) {
        AppendWord(body, offset);
        AppendWord(body, value);
    }
    body.insert(body.end(), answer.answer.begin(), answer.answer.end());
    WriteFrame(fd, kDmiOk, body);
}

void Serve(ServiceLayer& layer, int fd) {
    std::uint32_t op = 0;
    std::vector<std::uint8_t> request, body;
    if (ReadFrame(fd, op, request)) {
        try {
            DmiDescription d = ReadDmiDescription();
            std::uint32_t handle = request.size() >= 4 ? WordAt(request.data(), 0) : 0;
            std::uint32_t status = kDmiBadCommand;
            switch (static_cast<DmiOp>(op)) {
                case DmiOp::Invoke:
                    ServeInvoke(layer, fd, d, request);
                    close(fd);
                    return;
                case DmiOp::ClientRegister: {
                    std::lock_guard guard(layer.lock);
                    status = RegisterClient(layer.state, body);
                    break;
                }
                case DmiOp::ClientVersion: {
                    std::lock_guard guard(layer.lock);
                    status = ClientVersion(d, layer.state, handle, body);
                    break;
                }
                case DmiOp::ClientUnregister: {
                    std::lock_guard guard(layer.lock);
                    status = UnregisterClient(layer.state, handle);
                    break;
                }
            }
            WriteFrame(fd, status, body);
        } catch (const DmiDescriptionError& e) {
            std::fprintf(stderr, "DMI service layer: %s\n", e.what());
            WriteFrame(fd, kDmiRefused, {});
        }
    }
    close(fd);
}

// Takes connections until the listener is shut down.
void AcceptLoop(ServiceLayer& layer, int listener) {
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        std::thread([&layer, fd] { Serve(layer, fd); }).detach();
    }
}

// One run of the service layer; 0 when it ran, else the exit code.
int StartLayer(ServiceLayer& layer, int& listener) {
    try {
        layer.state = StartingState(ReadDmiDescription());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "DMI service layer: %s\n", e.what());
        return 2;
    }
    listener = ListenAsServiceLayer();
    if (listener < 0) {
        std::fprintf(stderr, "DMI service layer: another service layer runs on this machine\n");
        return 1;
    }
    return 0;
}

ServiceLayer* g_layer = nullptr;  // the service's, for its control handler
SERVICE_STATUS_HANDLE g_serviceHandle = 0;
SERVICE_STATUS g_serviceStatus = {SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED, 0, 0, 0, 0, 0};
HANDLE g_stopRequested = nullptr;

void ReportService(DWORD state, DWORD exitCode = NO_ERROR) {
    g_serviceStatus.dwCurrentState = state;
    g_serviceStatus.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    g_serviceStatus.dwWin32ExitCode = exitCode;
    SetServiceStatus(g_serviceHandle, &g_serviceStatus);
}

void WINAPI ServiceControl(DWORD control) {
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        ReportService(SERVICE_STOP_PENDING);
        SetEvent(g_stopRequested);
        return;
    }
    SetServiceStatus(g_serviceHandle, &g_serviceStatus);
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
    g_serviceHandle = RegisterServiceCtrlHandler("WIN32SL", ServiceControl);
    if (!g_serviceHandle) return;
    ReportService(SERVICE_START_PENDING);
    int listener = -1;
    if (StartLayer(*g_layer, listener) != 0) {
        ReportService(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR);
        return;
    }
    std::thread accepting([listener] { AcceptLoop(*g_layer, listener); });
    ReportService(SERVICE_RUNNING);
    WaitForSingleObject(g_stopRequested, INFINITE);
    shutdown(listener, SHUT_RDWR);  // a stopped service layer takes nothing more
    accepting.join();
    close(listener);
    ReportService(SERVICE_STOPPED);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        std::puts(
            "The machine's DMI service layer: answers DMIAPI32.DLL and WCDMI.DLL from the\n"
            "machine's DMI description (dmi.json). On Windows NT the service \"WIN32SL\".");
        return 0;
    }
    ServiceLayer layer;
    OSVERSIONINFO version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionEx(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        g_layer = &layer;
        g_stopRequested = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        char name[] = "WIN32SL";
        SERVICE_TABLE_ENTRY table[] = {{name, ServiceMain}, {nullptr, nullptr}};
        if (StartServiceCtrlDispatcher(table)) return 0;
        // Started by hand rather than by the service control manager: a service layer all the
        // same, as a program (DMISP.EXE is run so).
        if (GetLastError() != ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) return 1;
    }
    int listener = -1;
    if (int failed = StartLayer(layer, listener)) return failed;
    AcceptLoop(layer, listener);
    return 0;
}
