// WIN32SL.EXE and DMISP.EXE: the machine's DMI service layer. It answers the management
// interface commands and the DMI 2.0 client calls of the libraries from the machine's DMI
// description (dmi.json), re-read for every request so that `nrvmachine dmi set` takes effect at
// once; handles and the count of refused registrations belong to the run.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "peers/dmi/model/dmi_description.h"
#include "peers/dmi/model/dmi_wire.h"
#include "peers/dmi/servicelayer/service_layer_answers.h"
#include "platform/include/machine_time.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        std::puts(
            "The machine's DMI service layer: answers DMIAPI32.DLL and WCDMI.DLL from the\n"
            "machine's DMI description (dmi.json) until the machine ends it.");
        return 0;
    }
    ServiceLayer layer;
    try {
        layer.state = StartingState(ReadDmiDescription());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "DMI service layer: %s\n", e.what());
        return 2;
    }
    int listener = ListenAsServiceLayer();
    if (listener < 0) {
        std::fprintf(stderr, "DMI service layer: another service layer runs on this machine\n");
        return 1;
    }
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::thread([&layer, fd] { Serve(layer, fd); }).detach();
    }
}
