// nrvmachine status: the machine at a glance: booted or not, its clock, who is logged on, what
// runs on it, the hardware items that are not normal now, and the last alerts the agent sent.
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "peers/hwlinux/reader/machine_hardware.h"
#include "peers/hwsim/model/description_check.h"
#include "peers/hwsim/model/description_file.h"
#include "peers/hwsim/model/item_states.h"
#include "peers/hwsim/model/json_path.h"
#include "peers/hwsim/model/state_reader.h"
#include "peers/hwsim/model/timeline.h"
#include "peers/notices_store/notice_store.h"
#include "platform/base/codepage.h"
#include "platform/machine/event_log_store.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/process_table.h"
#include "platform/machine/service_manager_link.h"
#include "platform/machine/service_protocol.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/host_channels.h"
#include "tools/nrvmachine/message_box_words.h"
#include "tools/nrvmachine/notice_format.h"

namespace nrvtool {
namespace {

using namespace nrv::hwsim;

constexpr std::size_t kLastAlerts = 5;

// A hardware field whose value is not the normal one, as the description writes it now.
struct NotNormal {
    std::string path;
    std::string value;
};

// The paths of the fields that are not normal in `state`.
std::vector<std::string> NotNormalPaths(const HardwareState& state) {
    std::vector<std::string> paths;
    for (const auto& item : ItemStates(state))
        if (!item.normal) paths.push_back(item.path);
    return paths;
}

// A Linux machine's items that are not normal, as its library answers them now.
std::vector<NotNormal> LinuxNotNormal() {
    const auto h = nrv::hwlinux::ReadMachineHardware(true);
    if (h.inventory.is_null()) return {{"hardware-linux.json", h.error}};
    std::vector<NotNormal> found;
    for (const auto& n : h.inventory["notNormal"])
        found.push_back({n["path"].get<std::string>(),
                         n["item"].get<std::string>() + ": " + n["state"].get<std::string>()});
    return found;
}

// The hardware as the library answers now (its timeline counts from the boot); an unreadable
// or invalid description is one entry that says so.
std::vector<NotNormal> HardwareNotNormal() {
    if (nrv::hwlinux::MachineReadsLinux()) return LinuxNotNormal();
    std::string text;
    try {
        text = ReadDescriptionText(DescriptionPath());
    } catch (const DescriptionError& e) {
        return {{"hardware.json", e.what()}};
    }
    DescriptionCheck check = CheckDescriptionText(text);
    if (!check.Ok()) return {{"hardware.json", check.Summary()}};
    Issues issues;
    const double seconds =
        static_cast<double>(nrv::MachineNowMicros() - nrv::MachineBootMicros()) / 1e6;
    const Json now = DescriptionAt(*check.doc, ReadTimeline(*check.doc, issues), seconds);
    const HardwareState state = ReadHardwareState(now, issues);
    std::vector<NotNormal> found;
    for (const std::string& path : NotNormalPaths(state)) {
        const Json* value = FindAt(now, JsonPath::Parse(path));
        found.push_back({path, !value               ? "?"
                               : value->is_string() ? value->get<std::string>()
                                                    : value->dump()});
    }
    return found;
}

std::deque<nrvpeer::Notice> LastNotices() {
    std::deque<nrvpeer::Notice> last;
    std::int64_t after = 0;
    constexpr std::size_t kBatch = 1000;
    for (;;) {
        auto notices = nrvpeer::ReadNotices(after, kBatch);
        for (auto& n : notices) {
            after = n.record;
            last.push_back(std::move(n));
            if (last.size() > kLastAlerts) last.pop_front();
        }
        if (notices.size() < kBatch) return last;
    }
}

struct ServiceState {
    std::string name;
    std::string state;
};

const char* StateWord(DWORD state) {
    static const char* const kWords[] = {"stopped", "start-pending",    "stop-pending",
                                         "running", "continue-pending", "pause-pending",
                                         "paused"};
    return state >= 1 && state <= 7 ? kWords[state - 1] : "unknown";
}

// The services and their states, as the service control manager tells them; nullopt when it
// does not run (a machine not booted, or Windows 95/98).
std::optional<std::vector<ServiceState>> Services() {
    auto answer = nrv::CallServiceManager({{"op", "list"}});
    if (!answer || !answer->contains("services")) return std::nullopt;
    std::vector<ServiceState> services;
    for (const auto& s : (*answer)["services"]) {
        SERVICE_STATUS status{};
        nrv::StatusFromJson(s["status"], status);
        services.push_back(
            {nrv::Cp1252ToUtf8(nrv::TextField(s, "name")), StateWord(status.dwCurrentState)});
    }
    return services;
}

bool IsAgent(const nrv::MachineProcess& p) {
    const std::string image = nrv::Cp1252ToUtf8(p.imagePath);
    const std::size_t slash = image.find_last_of('\\');
    std::string name = slash == std::string::npos ? image : image.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "NRVALERT.EXE";
}

int RunStatus(const std::vector<std::string>& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a != "--json") throw UsageError("unknown argument " + a + " (status [--json])");
        json = true;
    }
    const nrv::Machine& m = nrv::Machine::Current();
    const auto& s = m.Settings();
    const bool booted = nrv::MachineIsBooted();
    const bool virtualClock = nrv::MachineClockIsVirtual();
    const std::int64_t now = nrv::MachineNowMicros();
    const auto processes = nrv::ListMachineProcesses();
    bool agentRunning = false;
    for (const auto& p : processes) agentRunning = agentRunning || IsAgent(p);
    const auto services = Services();
    const auto notNormal = HardwareNotNormal();
    const auto notices = LastNotices();
    const std::string hardware = HardwareSourceWords();
    const std::string journal = JournalWords(), journalCounts = JournalCountWords();
    const auto pushes = nrvpeer::ReadPushCounts();

    if (json) {
        Json out = {
            {"machine", m.Root().string()},
            {"booted", booted},
            {"bootTime", booted ? Json(IsoTimeText(nrv::MachineBootMicros())) : Json()},
            {"clock",
             {{"mode", virtualClock ? "virtual" : "real"},
              {"timeScale", s.timeScale},
              {"time", IsoTimeText(now)}}},
            {"user", s.user},
            {"administrator", s.admin},
            {"messageBoxes", nrv::MessageBoxModeName(s.messageBoxes)},
            {"agentRunning", agentRunning},
            {"processes", Json::array()},
            {"services", services ? Json::array() : Json()},
            {"hardware", hardware},
            {"journal", s.journal ? Json{{"route", journal}, {"copies", Json::object()}} : Json()},
            {"alertmanagerPushes", Json(pushes)},
            {"hardwareNotNormal", Json::array()},
            {"lastAlerts", Json::array()}};
        for (const auto& p : processes)
            out["processes"].push_back({{"pid", p.key.pid},
                                        {"image", nrv::Cp1252ToUtf8(p.imagePath)},
                                        {"user", nrv::Cp1252ToUtf8(p.user)},
                                        {"started", IsoTimeText(p.startedMicros)}});
        for (const auto& s : services.value_or(std::vector<ServiceState>{}))
            out["services"].push_back({{"name", s.name}, {"state", s.state}});
        if (s.journal)
            for (const auto& [route, count] : nrv::JournalCopyCounts())
                out["journal"]["copies"][route] = count;
        for (const auto& n : notNormal)
            out["hardwareNotNormal"].push_back({{"path", n.path}, {"value", n.value}});
        for (const auto& n : notices) out["lastAlerts"].push_back(Json::parse(NoticeJson(n)));
        std::cout << out.dump() << "\n";
        return 0;
    }
    std::cout << "machine:   " << m.Root().string() << "\n"
              << "booted:    ";
    if (booted)
        std::cout << "yes, at " << IsoTimeText(nrv::MachineBootMicros()) << "\n";
    else
        std::cout << "no (nrvmachine boot starts it)\n";
    std::cout << "clock:     ";
    if (virtualClock)
        std::cout << "virtual (moves with nrvmachine clock advance)";
    else
        std::cout << "real, time scale " << s.timeScale;
    std::cout << ", now " << IsoTimeText(now) << "\n"
              << "user:      " << s.user << (s.admin ? " (administrator)" : " (ordinary user)")
              << "\n"
              << "boxes:     " << MessageBoxModeWords(s.messageBoxes) << "\n"
              << "agent:     " << (agentRunning ? "running" : "not running") << "\n"
              << "processes:" << (processes.empty() ? " none" : "") << "\n";
    for (const auto& p : processes)
        std::cout << "  " << p.key.pid << "  " << nrv::Cp1252ToUtf8(p.imagePath) << "  ("
                  << nrv::Cp1252ToUtf8(p.user) << ", since " << IsoTimeText(p.startedMicros)
                  << ")\n";
    std::cout << "services: ";
    if (!services) std::cout << " no service control manager runs";
    for (std::size_t i = 0; services && i < services->size(); ++i)
        std::cout << (i ? ", " : " ") << (*services)[i].name << " " << (*services)[i].state;
    std::cout << "\n";
    std::cout << "hardware:  " << hardware << "\n";
    if (s.journal)
        std::cout << "journal:   " << journal
                  << (journalCounts.empty() ? "" : "; copies so far: " + journalCounts) << "\n";
    if (!pushes.empty()) {
        std::cout << "alertmanager:";
        for (const auto& [outcome, count] : pushes) std::cout << " " << outcome << " " << count;
        std::cout << " (alerts taken, firing and resolved; attempts failed; alerts dropped)\n";
    }
    std::cout << "hardware not normal:" << (notNormal.empty() ? " none" : "") << "\n";
    for (const auto& n : notNormal) std::cout << "  " << n.path << "  " << n.value << "\n";
    std::cout << "last alerts:" << (notices.empty() ? " none" : "") << "\n";
    for (const auto& n : notices) std::cout << "  " << NoticeWords(n) << "\n";
    return 0;
}

const CommandRegistrar kStatus(
    {"status", "status [--json]",
     "The machine at a glance: whether it is booted (and when), its clock, the logged-on\n"
     "user and whether an administrator, what its message boxes do (init\n"
     "--message-boxes), whether the agent runs and every process that does, the services\n"
     "and their states, the hardware items that are not normal now (its timeline\n"
     "applied) and the last alerts the agent sent to its SNMP and DMI libraries\n"
     "(nrvmachine notices has them all).\n\n"
     "  --json   one JSON object: machine, booted, bootTime, clock {mode, timeScale,\n"
     "           time}, user, administrator, messageBoxes (display, answer or wait),\n"
     "           agentRunning, processes [{pid, image, user, started}], services\n"
     "           [{name, state}] (null when no service control manager runs),\n"
     "           hardware (where the library reads from), journal {route, copies\n"
     "           {journal, syslog, nowhere}} (null without --journal),\n"
     "           alertmanagerPushes {firing, resolved, failed, dropped, refused}\n"
     "           (what the SNMP agent's pushes came to), hardwareNotNormal [{path,\n"
     "           value}], lastAlerts (as notices --json prints them)",
     true, false, RunStatus,
     "the machine at a glance: booted, clock, what runs, hardware not normal, alerts"});

}  // namespace
}  // namespace nrvtool
