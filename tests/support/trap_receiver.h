// snmptrapd on loopback at a free unprivileged port, decoding traps with the agent's MIB, for
// the tests that follow traps onto the wire. Each trap it prints is one line: "TRAP " and, between
// bars, the kind, version and community; the enterprise; the generic trap; the specific trap by
// name; the variables by name, separated by tabs.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/background_program.h"
#include "tests/support/free_port.h"
#include "tests/support/test_machine.h"

namespace nrvtest {

constexpr const char* kSnmptrapd = "/usr/sbin/snmptrapd";

// A UDP port of loopback that nothing uses now.
inline std::uint16_t FreeUdpPort() {
    return FreeLoopbackPort(SOCK_DGRAM);
}

// Whether the tests that need a receiver can have one here: "" when they can, else why not.
inline std::string WhyNoTrapReceiver() {
    return std::filesystem::exists(kSnmptrapd) ? "" : std::string(kSnmptrapd) + " is missing";
}

// snmptrapd running in a folder of its own, gone with the receiver.
class TrapReceiver {
public:
    TrapReceiver()
        : dir_(MakeTempDir("nrv-trapd")),
          port_(FreeUdpPort()),
          config_(WriteConfig(dir_.path)),
          trapd_({kSnmptrapd, "-f", "-Lo", "-n", "-C", "-c", config_.string(), "-m",
                  "NORVEL-ALERT-MIB", "-M", std::string(NRV_SOURCE_DIR) + "/peers/snmp", "-F",
                  "TRAP %P|%N|%w|%q|%v\n", "udp:127.0.0.1:" + std::to_string(port_)}) {
        // It says its version once it listens.
        for (;;) {
            auto line = trapd_.ReadLine(std::chrono::seconds(10));
            if (!line) throw std::runtime_error("snmptrapd did not start");
            if (line->find("NET-SNMP version") != std::string::npos) break;
        }
    }

    std::uint16_t Port() const { return port_; }

    // The next trap, waiting at most `patience` for it.
    std::optional<std::string> NextTrap(
        std::chrono::milliseconds patience = std::chrono::seconds(20)) {
        for (;;) {
            auto line = trapd_.ReadLine(patience);
            if (!line) return std::nullopt;
            if (line->rfind("TRAP ", 0) == 0) return line;
        }
    }

private:
    static std::filesystem::path WriteConfig(const std::filesystem::path& dir) {
        auto path = dir / "snmptrapd.conf";
        std::ofstream(path) << "disableAuthorization yes\n";
        return path;
    }

    // Made first and removed last, around the receiver that uses it.
    struct OwnDir {
        std::filesystem::path path;
        explicit OwnDir(std::filesystem::path p) : path(std::move(p)) {}
        ~OwnDir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    OwnDir dir_;
    std::uint16_t port_;
    std::filesystem::path config_;
    BackgroundProgram trapd_;
};

}  // namespace nrvtest
