// The web agent's published port: the file state/web-agent-port, "PORT PID START", replaced
// whole. A port whose publisher is no longer alive (by pid and start time, so a reused pid does
// not count) is not served any more.
#include <fstream>

#include "platform/include/nrv/extensions.h"
#include "platform/machine/machine.h"
#include "platform/machine/process_identity.h"

namespace nrv {
namespace {

std::filesystem::path PortFile() {
    return Machine::Current().StateDir() / "web-agent-port";
}

}  // namespace

int MachineWebAgentPort() {
    try {
        std::ifstream in(PortFile());
        long port = 0;
        ProcessKey publisher;
        if (!(in >> port >> publisher.pid >> publisher.startTicks)) return 0;
        if (port <= 0 || port > 65535 || !IsProcessAlive(publisher)) return 0;
        return static_cast<int>(port);
    } catch (const MachineError&) {
        return 0;
    }
}

bool PublishMachineWebAgentPort(int port) {
    try {
        std::filesystem::path file = PortFile();
        if (port <= 0) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
            return !ec;
        }
        std::filesystem::path tmp = file;
        tmp += ".tmp" + std::to_string(CurrentProcessKey().pid);
        {
            std::ofstream out(tmp);
            const ProcessKey self = CurrentProcessKey();
            out << port << " " << self.pid << " " << self.startTicks << "\n";
            if (!out) return false;
        }
        std::error_code ec;
        std::filesystem::rename(tmp, file, ec);
        return !ec;
    } catch (const MachineError&) {
        return false;
    }
}

}  // namespace nrv
