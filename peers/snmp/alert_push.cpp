#include "peers/snmp/alert_push.h"

#include <httplib.h>

#include <ctime>
#include <regex>

#include "peers/notices_store/notice_store.h"

namespace snmpagent {
namespace {

using nlohmann::json;

struct AlertKind {
    const char* alertname;  // for a "back to normal", the alert it ends (several: "A|B")
    const char* severity;   // "" for a "back to normal"
    const char* meaning;
};

// By AlertType, 0..23; codes 4 and 13 are never raised.
const AlertKind kKinds[] = {
    {"DriveFailurePredicted", "", "drive failure prediction back to normal"},
    {"DriveFailurePredicted", "critical", "drive failure predicted"},
    {"SystemTemperatureCritical", "", "system temperature back to normal"},
    {"SystemTemperatureCritical", "critical", "system temperature critical"},
    {nullptr, nullptr, nullptr},
    {"CoverRemoved", "warning", "cover removed"},
    {"ScsiDriveStatusChanged", "warning", "SCSI drive status changed"},
    {"ExcessiveEccErrors", "", "ECC memory back to normal"},
    {"ExcessiveEccErrors", "warning", "excessive correctable ECC errors"},
    {"MonitorThermalFault|MonitorHardwareFailure", "", "monitor condition back to normal"},
    {"MonitorThermalFault", "warning", "monitor thermal fault"},
    {"MonitorHardwareFailure", "critical", "monitor hardware failure"},
    {"MemoryConfigurationChanged", "warning", "memory configuration changed"},
    {nullptr, nullptr, nullptr},
    {"CpuCorrectableErrors", "", "CPU back to normal"},
    {"CpuCorrectableErrors", "warning", "CPU correctable errors (failure predicted)"},
    {"UltraAtaCrcErrors", "warning", "Ultra ATA CRC errors"},
    {"BatteryDegraded|BatteryChargeFailure|BatteryFailed", "", "battery back to normal"},
    {"BatteryDegraded", "warning", "battery capacity degraded"},
    {"BatteryChargeFailure", "warning", "battery charge failure"},
    {"BatteryFailed", "critical", "battery failed"},
    {"PcCardTemperatureWarning|PcCardTemperatureCritical", "", "PC Card temperature safe"},
    {"PcCardTemperatureWarning", "warning", "PC Card temperature warning"},
    {"PcCardTemperatureCritical", "critical", "PC Card temperature critical"},
};

std::string Letters(std::uint32_t mask) {
    std::string letters;
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) letters += std::string(1, static_cast<char>('A' + i)) + ":";
    return letters;
}

// The item an alert is about, from its SNMP value, the same for an alert and its "back to
// normal" (both carry the item's locator).
std::string ItemOf(std::uint32_t type, std::uint32_t value) {
    switch (type) {
        case 0:
        case 1:
        case 16: {
            const std::string letters = Letters(value & 0x3FFFFFF);
            return "drive " + std::to_string(value >> 26) + (letters.empty() ? "" : " " + letters);
        }
        case 2:
        case 3:
            return "system";
        case 5:
            return "cover";
        case 6:  // target << 24 | bus << 16 | controller << 8 | the new status
            return "SCSI controller " + std::to_string((value >> 8) & 0xFF) + " bus " +
                   std::to_string((value >> 16) & 0xFF) + " target " + std::to_string(value >> 24);
        case 7:
        case 8:
            return value == 0xFFFFFFFFu ? "memory"
                                        : "memory module " + std::to_string(value & 0xFF);
        case 9:
        case 10:
        case 11:
            return "monitor " + std::to_string((value >> 16) & 0xFF);
        case 12:
            return "memory configuration";
        case 14:
        case 15:
            return "CPU " + std::to_string(value);
        case 17:
        case 18:
        case 19:
        case 20:
            return "battery " + std::to_string(value + 1);  // counted from 1, as the texts do
        default:
            return "PC Card slot " + std::to_string(value);
    }
}

std::string IsoNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The counts are a courtesy to `nrvmachine status`: a machine that cannot take them loses
// nothing but them.
void Count(const char* outcome, std::int64_t n) {
    try {
        nrvpeer::CountPushes(outcome, n);
    } catch (...) {
    }
}

// An alert's identity for Alertmanager: its labels.
std::string KeyOf(const json& alert) {
    return alert["labels"].dump();
}

}  // namespace

std::optional<PushedAlert> AlertOfNotice(std::uint32_t type, std::uint32_t value,
                                         const std::string& text, const std::string& machine,
                                         const std::string& computer) {
    if (type >= std::size(kKinds) || !kKinds[type].alertname) return std::nullopt;
    const AlertKind& kind = kKinds[type];
    PushedAlert a;
    a.resolves = *kind.severity == 0;
    a.ends = Split(kind.alertname, '|');
    const std::string item = ItemOf(type, value);
    a.labels = {{"alertname", a.resolves ? a.ends.front() : kind.alertname},
                {"severity", kind.severity},
                {"machine", machine},
                {"computer", computer},
                {"item", item}};
    a.annotations = {{"summary", kind.meaning},
                     {"description", std::string(kind.meaning) + ": " + item + " of " + computer +
                                         " (machine " + machine + ")"},
                     {"alertType", std::to_string(type)}};
    if (!text.empty()) a.annotations["text"] = text;
    return a;
}

bool IsAlertmanagerUrl(const std::string& url, std::string* why) {
    static const std::regex kUrl("http://[A-Za-z0-9.-]+(:[0-9]{1,5})?(/[A-Za-z0-9._~/-]*)?");
    if (std::regex_match(url, kUrl)) return true;
    if (why)
        *why = url.rfind("https://", 0) == 0
                   ? "https is not offered (this build of cpp-httplib has no TLS): " + url
                   : "not an address http://HOST[:PORT][/PATH]: " + url;
    return false;
}

std::vector<std::string> SplitAlertmanagerUrls(const std::string& text) {
    std::vector<std::string> urls;
    for (auto& url : Split(text, ','))
        if (!url.empty()) urls.push_back(url);
    return urls;
}

// One Alertmanager: its queue of alerts to send and the thread that sends them.
struct AlertPusher::Sink {
    std::string base;  // "http://host:port", the client's
    std::string path;  // its path prefix + "/api/v2/alerts"
    std::mutex lock;
    std::condition_variable wake;
    std::deque<json> waiting;
    bool stopping = false;
    std::thread thread;
};

AlertPusher::AlertPusher(std::vector<std::string> urls, std::string machine, std::string computer,
                         PushTiming timing)
    : machine_(std::move(machine)), computer_(std::move(computer)), timing_(timing) {
    for (const auto& url : urls) {
        if (!IsAlertmanagerUrl(url)) continue;
        auto sink = std::make_unique<Sink>();
        const std::size_t slash = url.find('/', 7);
        sink->base = url.substr(0, slash);
        std::string prefix = slash == std::string::npos ? "" : url.substr(slash);
        while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
        sink->path = prefix + "/api/v2/alerts";
        sinks_.push_back(std::move(sink));
    }
    for (auto& sink : sinks_) sink->thread = std::thread([this, s = sink.get()] { Run(*s); });
}

AlertPusher::~AlertPusher() {
    for (auto& sink : sinks_) {
        std::lock_guard guard(sink->lock);
        sink->stopping = true;
        sink->wake.notify_all();
    }
    for (auto& sink : sinks_) sink->thread.join();
}

void AlertPusher::Offer(std::uint32_t type, std::uint32_t value, const std::string& text) {
    auto a = AlertOfNotice(type, value, text, machine_, computer_);
    if (!a || sinks_.empty()) return;
    const std::string now = IsoNow();
    std::vector<json> alerts;
    {
        std::lock_guard guard(activeLock_);
        if (a->resolves) {
            // Ends every firing alert of this item that it resolves, whatever its severity.
            for (auto it = active_.begin(); it != active_.end();) {
                const json& labels = it->second["labels"];
                const bool ended =
                    labels["item"] == a->labels["item"] &&
                    std::find(a->ends.begin(), a->ends.end(),
                              labels["alertname"].get<std::string>()) != a->ends.end();
                if (!ended) {
                    ++it;
                    continue;
                }
                json end = it->second;
                end["endsAt"] = now;
                alerts.push_back(std::move(end));
                it = active_.erase(it);
            }
        } else {
            json alert = {{"labels", a->labels},
                          {"annotations", a->annotations},
                          {"startsAt", now},
                          {"generatorURL", "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM"}};
            active_[KeyOf(alert)] = alert;
            alerts.push_back(std::move(alert));
        }
    }
    for (auto& sink : sinks_) {
        std::lock_guard guard(sink->lock);
        for (const auto& alert : alerts) sink->waiting.push_back(alert);
        std::int64_t dropped = 0;
        while (sink->waiting.size() > timing_.mostWaiting) {
            sink->waiting.pop_front();
            ++dropped;
        }
        if (dropped) Count("dropped", dropped);
        sink->wake.notify_all();
    }
}

void AlertPusher::Run(Sink& sink) {
    httplib::Client client(sink.base);
    const auto connect = timing_.connectLimit, answer = timing_.answerLimit;
    client.set_connection_timeout(std::chrono::duration_cast<std::chrono::seconds>(connect).count(),
                                  (connect.count() % 1000) * 1000);
    client.set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(answer).count(),
                            (answer.count() % 1000) * 1000);
    client.set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(answer).count(),
                             (answer.count() % 1000) * 1000);
    constexpr std::size_t kBatch = 64;
    auto backoff = timing_.firstRetry;
    auto nextResend = std::chrono::steady_clock::now() + timing_.resend;
    std::unique_lock guard(sink.lock);
    for (;;) {
        sink.wake.wait_until(guard, nextResend,
                             [&] { return sink.stopping || !sink.waiting.empty(); });
        if (std::chrono::steady_clock::now() >= nextResend) {
            nextResend = std::chrono::steady_clock::now() + timing_.resend;
            // While it is away the alerts already wait: nothing is queued twice.
            std::lock_guard activeGuard(activeLock_);
            if (sink.waiting.empty())
                for (const auto& [key, alert] : active_) sink.waiting.push_back(alert);
        }
        if (sink.waiting.empty()) {
            if (sink.stopping) return;
            continue;
        }
        const std::size_t n = std::min(kBatch, sink.waiting.size());
        json batch = json::array();
        for (std::size_t i = 0; i < n; ++i) batch.push_back(sink.waiting[i]);
        const bool last = sink.stopping;
        guard.unlock();
        auto result = client.Post(sink.path, batch.dump(), "application/json");
        guard.lock();
        // 4xx: Alertmanager will never take these; they are dropped, not retried.
        const bool refused = result && result->status >= 400 && result->status < 500;
        if (result && (result->status == 200 || refused)) {
            std::int64_t firing = 0, resolved = 0;
            for (std::size_t i = 0; i < n; ++i)
                (sink.waiting[i].contains("endsAt") ? resolved : firing)++;
            sink.waiting.erase(sink.waiting.begin(),
                               sink.waiting.begin() + static_cast<std::ptrdiff_t>(n));
            guard.unlock();
            if (refused) {
                Count("refused", firing + resolved);
            } else {
                if (firing) Count("firing", firing);
                if (resolved) Count("resolved", resolved);
            }
            guard.lock();
            backoff = timing_.firstRetry;
            continue;
        }
        guard.unlock();
        Count("failed", 1);
        guard.lock();
        if (last) {
            Count("dropped", static_cast<std::int64_t>(sink.waiting.size()));
            return;
        }
        sink.wake.wait_for(guard, backoff, [&] { return sink.stopping; });
        backoff = std::min(backoff * 2, timing_.mostBetweenRetries);
    }
}

}  // namespace snmpagent
