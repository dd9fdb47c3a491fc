// Alerts pushed to Alertmanager's v2 API (POST /api/v2/alerts), beside the traps: each alert
// the agent hands the SNMP agent becomes an alert with labels (alertname from the alert type,
// severity, machine, computer, item) and annotations (its meaning, the machine, its text); a
// "back to normal" ends the alerts of its item that it resolves (endsAt). Each Alertmanager has
// a queue and a thread of its own, so a slow or absent one never holds up the traps, another
// Alertmanager or the agent: while it is away the alerts wait and are sent again with backoff.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace snmpagent {

// What the push makes of one alert: the Alertmanager alert (labels, annotations, startsAt or
// endsAt), or none for types that are no alerts (the test trap, unused codes).
struct PushedAlert {
    nlohmann::json labels;
    nlohmann::json annotations;
    bool resolves = false;          // a "back to normal": ends the alerts `ends` names on its item
    std::vector<std::string> ends;  // the alertnames it ends
};
std::optional<PushedAlert> AlertOfNotice(std::uint32_t type, std::uint32_t value,
                                         const std::string& text, const std::string& machine,
                                         const std::string& computer);

// http://HOST[:PORT][/PATH] (Alertmanager's address); false for anything else, with the reason.
bool IsAlertmanagerUrl(const std::string& url, std::string* why = nullptr);
// "URL,URL,..." as the machine keeps them; an empty text is none.
std::vector<std::string> SplitAlertmanagerUrls(const std::string& text);

struct PushTiming {
    std::chrono::milliseconds firstRetry{250};
    std::chrono::milliseconds mostBetweenRetries{2000};
    // Firing alerts are sent again this often, so Alertmanager keeps them past its resolve
    // timeout for as long as they last.
    std::chrono::milliseconds resend{60000};
    std::chrono::milliseconds connectLimit{1000}, answerLimit{2000};
    std::size_t mostWaiting = 10000;  // per Alertmanager; above it the oldest are dropped
};

class AlertPusher {
public:
    AlertPusher(std::vector<std::string> urls, std::string machine, std::string computer,
                PushTiming timing = {});
    // Gives each Alertmanager at most one more try of what waits, then ends the threads.
    ~AlertPusher();
    AlertPusher(const AlertPusher&) = delete;
    AlertPusher& operator=(const AlertPusher&) = delete;

    // Never waits on an Alertmanager.
    void Offer(std::uint32_t type, std::uint32_t value, const std::string& text);

private:
    struct Sink;
    void Run(Sink& sink);
    std::string machine_, computer_;
    PushTiming timing_;
    std::mutex activeLock_;
    std::map<std::string, nlohmann::json> active_;  // firing alerts by their labels, to resend
    std::vector<std::unique_ptr<Sink>> sinks_;
};

}  // namespace snmpagent
