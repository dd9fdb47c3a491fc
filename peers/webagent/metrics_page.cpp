#include "peers/webagent/metrics_page.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "peers/hwlinux/reader/machine_hardware.h"
#include "peers/hwsim/model/item_states.h"
#include "peers/notices_store/notice_store.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/system_info.h"
#include "platform/include/tlhelp32.h"

namespace nrvwebagent {

const char* const kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

namespace {

// The alerts raised since the boot, per type, read from the notices once each: a scrape reads
// only what came after the last one.
class AlertCounts {
public:
    struct Snapshot {
        std::map<std::uint32_t, std::uint64_t> perType;
        bool any = false;
        std::uint32_t lastType = 0;
        std::int64_t lastMicros = 0;
    };

    Snapshot Now() {
        std::lock_guard guard(lock_);
        const std::int64_t boot = nrv::MachineBootMicros();
        if (boot != bootMicros_) {
            snapshot_ = {};
            afterRecord_ = 0;
            bootMicros_ = boot;
        }
        constexpr std::size_t kBatch = 1000;
        for (;;) {
            auto batch = nrvpeer::ReadNotices(afterRecord_, kBatch);
            for (const auto& n : batch) {
                afterRecord_ = n.record;
                // Every alert reaches the SNMP library; the test trap is no alert.
                if (n.channel != nrvpeer::NoticeChannel::Snmp || n.timeMicros < boot) continue;
                ++snapshot_.perType[n.type];
                snapshot_.any = true;
                snapshot_.lastType = n.type;
                snapshot_.lastMicros = n.timeMicros;
            }
            if (batch.size() < kBatch) return snapshot_;
        }
    }

private:
    std::mutex lock_;
    std::int64_t bootMicros_ = -1;
    std::int64_t afterRecord_ = 0;
    Snapshot snapshot_;
};

AlertCounts& Counts() {
    static AlertCounts* counts = new AlertCounts;  // outlives the server's threads
    return *counts;
}

class Exposition {
public:
    void Family(const char* name, const char* type, const char* help) {
        out_ << "# HELP " << name << " " << help << "\n# TYPE " << name << " " << type << "\n";
    }
    void Sample(const char* name, const std::vector<std::pair<std::string, std::string>>& labels,
                double value) {
        out_ << name;
        if (!labels.empty()) {
            out_ << "{";
            for (std::size_t i = 0; i < labels.size(); ++i)
                out_ << (i ? "," : "") << labels[i].first << "=\"" << LabelValue(labels[i].second)
                     << "\"";
            out_ << "}";
        }
        out_ << " " << Number(value) << "\n";
    }
    std::string Text() const { return out_.str(); }

private:
    static std::string Number(double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        return buffer;
    }
    std::ostringstream out_;
};

using Labels = std::vector<std::pair<std::string, std::string>>;

// The description's field names as label names: serialNumber -> serial_number.
std::string LabelName(const std::string& field) {
    std::string name;
    for (char c : field) {
        if (c >= 'A' && c <= 'Z') {
            name += '_';
            name += static_cast<char>(c - 'A' + 'a');
        } else {
            name += c;
        }
    }
    return name;
}

bool AgentRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    bool running = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !running;
         more = Process32Next(snapshot, &entry)) {
        std::string image = entry.szExeFile;
        const std::size_t slash = image.find_last_of('\\');
        if (slash != std::string::npos) image.erase(0, slash + 1);
        running = strcasecmp(image.c_str(), "NRVALERT.EXE") == 0;
    }
    CloseHandle(snapshot);
    return running;
}

void HardwareMetrics(Exposition& e, const Labels& machine) {
    const nrv::hwlinux::MachineHardware h = nrv::hwlinux::ReadMachineHardware();
    e.Family("nrv_hardware_readable", "gauge",
             "Whether the machine's hardware could be read (1) or not (0).");
    e.Sample("nrv_hardware_readable", machine, h.state ? 1 : 0);
    const auto items =
        h.state ? nrv::hwsim::ItemStates(*h.state) : std::vector<nrv::hwsim::ItemState>{};
    auto itemLabels = [&](const nrv::hwsim::ItemState& item) {
        Labels labels = machine;
        labels.emplace_back("kind", item.kind);
        labels.emplace_back("index", item.index);
        for (const auto& [field, value] : item.names)
            labels.emplace_back(LabelName(field), nrv::Cp1252ToUtf8(value));
        return labels;
    };
    e.Family("nrv_hardware_item_status", "gauge",
             "The status code the hardware library answers for the item.");
    for (const auto& item : items)
        e.Sample("nrv_hardware_item_status", itemLabels(item), item.status);
    e.Family("nrv_hardware_item_normal", "gauge",
             "Whether the item's status is the normal one (1) or not (0).");
    for (const auto& item : items)
        e.Sample("nrv_hardware_item_normal", itemLabels(item), item.normal ? 1 : 0);
}

void AlertMetrics(Exposition& e, const Labels& machine) {
    const AlertCounts::Snapshot counts = Counts().Now();
    e.Family("nrv_alerts_raised_total", "counter",
             "Alerts the agent raised since the machine's boot, per alert type.");
    for (const auto& [type, count] : counts.perType) {
        Labels labels = machine;
        labels.emplace_back("type", std::to_string(type));
        e.Sample("nrv_alerts_raised_total", labels, static_cast<double>(count));
    }
    e.Family("nrv_last_alert_type", "gauge", "The type of the last alert raised since the boot.");
    if (counts.any) e.Sample("nrv_last_alert_type", machine, counts.lastType);
    e.Family("nrv_last_alert_timestamp_seconds", "gauge",
             "Machine time of the last alert raised since the boot, in seconds since 1970.");
    if (counts.any)
        e.Sample("nrv_last_alert_timestamp_seconds", machine,
                 static_cast<double>(counts.lastMicros) / 1e6);
    e.Family("nrv_agent_up", "gauge", "Whether the alert agent NRVALERT.EXE runs (1) or not (0).");
    e.Sample("nrv_agent_up", machine, AgentRunning() ? 1 : 0);
}

// This process, as Prometheus' client libraries name it.
void ProcessMetrics(Exposition& e) {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    const std::size_t close = stat.rfind(')');
    std::istringstream fields(close == std::string::npos ? "" : stat.substr(close + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
    // Fields after the command: state is f[0]; utime 14 and stime 15 are f[11] and f[12],
    // starttime 22 f[19], vsize 23 f[20], rss 24 f[21].
    auto field = [&](std::size_t i) { return i < f.size() ? std::stod(f[i]) : 0.0; };
    e.Family("process_cpu_seconds_total", "counter", "User and system CPU time spent in seconds.");
    e.Sample("process_cpu_seconds_total", {}, (field(11) + field(12)) / ticks);
    e.Family("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
    e.Sample("process_resident_memory_bytes", {}, field(21) * page);
    e.Family("process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.");
    e.Sample("process_virtual_memory_bytes", {}, field(20));
    double bootSeconds = 0;
    std::ifstream procStat("/proc/stat");
    for (std::string key; procStat >> key;) {
        if (key == "btime") {
            procStat >> bootSeconds;
            break;
        }
        procStat.ignore(1 << 20, '\n');
    }
    e.Family("process_start_time_seconds", "gauge",
             "Start time of the process since unix epoch in seconds.");
    e.Sample("process_start_time_seconds", {}, bootSeconds + field(19) / ticks);
    std::error_code ec;
    std::size_t fds = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec))
        ++fds;
    e.Family("process_open_fds", "gauge", "Number of open file descriptors.");
    e.Sample("process_open_fds", {}, static_cast<double>(fds));
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    e.Family("process_max_fds", "gauge", "Maximum number of open file descriptors.");
    e.Sample("process_max_fds", {}, static_cast<double>(limit.rlim_cur));
}

}  // namespace

std::string LabelValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string MetricsPage() {
    char computer[64] = {};
    DWORD size = sizeof computer;
    if (!GetComputerName(computer, &size)) computer[0] = 0;
    const Labels machine = {
        {"machine", std::filesystem::path(nrv::MachineDirectory()).filename().string()},
        {"computer", nrv::Cp1252ToUtf8(computer)}};
    Exposition e;
    HardwareMetrics(e, machine);
    AlertMetrics(e, machine);
    ProcessMetrics(e);
    return e.Text();
}

}  // namespace nrvwebagent
