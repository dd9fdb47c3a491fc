// Debian's Alertmanager (prometheus-alertmanager) on a loopback port, for the tests that read
// back what the SNMP agent pushed: started with a configuration that routes to no receiver,
// no clustering, its data in a folder of the test; killed with the object.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>

#include "tests/support/background_program.h"
#include "tests/support/free_port.h"
#include "tests/support/wait_until.h"

namespace nrvtest {

constexpr const char* kAlertmanager = "/usr/bin/prometheus-alertmanager";

inline std::string WhyNoAlertmanager() {
    return std::filesystem::exists(kAlertmanager)
               ? ""
               : "Alertmanager is not installed (Debian's prometheus-alertmanager; ./nrv deps "
                 "installs it)";
}

// A TCP port of loopback that nothing listens on now.
inline std::uint16_t FreeTcpPort() {
    return FreeLoopbackPort(SOCK_STREAM);
}

class Alertmanager {
public:
    Alertmanager(const std::filesystem::path& dir, std::uint16_t port)
        : port_(port),
          process_({kAlertmanager, "--config.file=" + WriteConfig(dir).string(),
                    "--storage.path=" + (dir / "alertmanager-data").string(),
                    "--web.listen-address=127.0.0.1:" + std::to_string(port),
                    "--cluster.listen-address="},
                   BackgroundProgram::Output::Files),
          client_("127.0.0.1", port) {
        client_.set_connection_timeout(1, 0);
        client_.set_read_timeout(5, 0);
        if (!WaitUntil(
                [&] {
                    auto r = client_.Get("/-/ready");
                    return r && r->status == 200;
                },
                std::chrono::seconds(30)))
            throw std::runtime_error("Alertmanager did not get ready: " + process_.Err());
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The alerts it holds now that are not resolved, as its v2 API lists them.
    nlohmann::json Alerts() {
        auto r = client_.Get("/api/v2/alerts");
        if (!r || r->status != 200) return nlohmann::json::array();
        auto alerts = nlohmann::json::parse(r->body, nullptr, false);
        return alerts.is_array() ? alerts : nlohmann::json::array();
    }

    // alertmanager_alerts_received_total for `status` ("firing" or "resolved").
    double Received(const std::string& status) {
        auto r = client_.Get("/metrics");
        if (!r || r->status != 200) return -1;
        const std::regex line("alertmanager_alerts_received_total\\{status=\"" + status +
                              "\"(,[^}]*)?\\} (\\S+)");
        double total = 0;
        for (std::sregex_iterator it(r->body.begin(), r->body.end(), line), end; it != end; ++it)
            total += std::stod((*it)[2]);
        return total;
    }

private:
    static std::filesystem::path WriteConfig(const std::filesystem::path& dir) {
        const auto path = dir / "alertmanager.yml";
        std::ofstream(path) << "route:\n  receiver: none\n  group_by: [alertname, machine]\n"
                               "receivers:\n  - name: none\n";
        return path;
    }

    std::uint16_t port_;
    BackgroundProgram process_;
    httplib::Client client_;
};

}  // namespace nrvtest
