#include "platform/machine/machine.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

namespace nrv {
namespace {

struct KindName {
    PlatformKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {{PlatformKind::Win95, "win95"},
                                   {PlatformKind::Win98, "win98"},
                                   {PlatformKind::Nt351, "nt351"},
                                   {PlatformKind::Nt4, "nt4"},
                                   {PlatformKind::Win2000, "win2000"}};

// The selected machine, read without a lock by every thread. A machine once handed out stays
// alive for the rest of the process (and past its static destruction), so a reference taken
// before a later Use() stays good.
std::mutex g_machineLock;
std::atomic<const Machine*> g_machine{nullptr};
// Guarded by g_machineLock. Never destroyed: threads that outlive main (a detached helper still
// waiting on its queue) read their machine up to the process's very end.
std::vector<std::unique_ptr<Machine>>& MachinesUsed() {
    static auto* used = new std::vector<std::unique_ptr<Machine>>;
    return *used;
}

std::filesystem::path SettingsFile(const std::filesystem::path& dir) {
    return dir / "machine.json";
}

}  // namespace

const char* PlatformKindName(PlatformKind kind) {
    for (const auto& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "nt4";
}

bool ParsePlatformKind(const std::string& name, PlatformKind& kind) {
    for (const auto& k : kKindNames) {
        if (name == k.name) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

const char* MessageBoxModeName(MessageBoxMode mode) {
    return mode == MessageBoxMode::Wait     ? "wait"
           : mode == MessageBoxMode::Answer ? "answer"
                                            : "display";
}

bool ParseMessageBoxMode(const std::string& name, MessageBoxMode& mode) {
    for (MessageBoxMode m : {MessageBoxMode::Answer, MessageBoxMode::Wait, MessageBoxMode::Display})
        if (name == MessageBoxModeName(m)) {
            mode = m;
            return true;
        }
    return false;
}

bool IsNtKind(PlatformKind kind) {
    return kind != PlatformKind::Win95 && kind != PlatformKind::Win98;
}

MachineSettings MachineSettings::Defaults(PlatformKind platform) {
    MachineSettings s;
    s.platform = platform;
    if (IsNtKind(platform)) {
        s.windowsDirectory = "C:\\WINNT";
        s.systemDirectory = "C:\\WINNT\\System32";
    } else {
        s.windowsDirectory = "C:\\WINDOWS";
        s.systemDirectory = "C:\\WINDOWS\\SYSTEM";
    }
    return s;
}

Machine::Machine(std::filesystem::path root) : root_(std::move(root)) {
    std::error_code ec;
    realDrive_ = std::filesystem::weakly_canonical(DriveRoot(), ec);
    if (ec) realDrive_ = DriveRoot();
    std::ifstream in(SettingsFile(root_));
    if (!in) throw MachineError("no machine at " + root_.string() + " (machine.json missing)");
    nlohmann::json j;
    try {
        in >> j;
        if (!j.is_object() || j.value("nrvmachine", 0) != 1)
            throw std::runtime_error("not a machine file");
        if (!ParsePlatformKind(j.at("platform").get<std::string>(), settings_.platform))
            throw std::runtime_error("unknown platform kind");
        settings_.user = j.at("user").get<std::string>();
        settings_.admin = j.at("admin").get<bool>();
        settings_.printer = j.at("printer").get<bool>();
        settings_.timeScale = j.at("timeScale").get<double>();
        settings_.computerName = j.at("computerName").get<std::string>();
        settings_.windowsDirectory = j.at("windowsDirectory").get<std::string>();
        settings_.systemDirectory = j.at("systemDirectory").get<std::string>();
        settings_.utcOffsetMinutes = j.value("utcOffsetMinutes", 0);
        settings_.journal = j.value("journal", false);
        settings_.openUrls = j.value("openUrls", false);
        settings_.webAgent = j.value("webAgent", false);
        settings_.webAgentPort = j.value("webAgentPort", kWebAgentPort);
        if (!ParseMessageBoxMode(j.value("messageBoxes", "display"), settings_.messageBoxes))
            throw std::runtime_error("messageBoxes must be display, answer or wait");
        if (settings_.webAgentPort < 0 || settings_.webAgentPort > 65535)
            throw std::runtime_error("web agent port must be 0..65535");
        if (!(settings_.timeScale > 0)) throw std::runtime_error("time scale must be positive");
        id_ = j.value("id", "");
    } catch (const std::exception& e) {
        throw MachineError("damaged machine at " + root_.string() + ": machine.json: " + e.what());
    }
    // A program started on a machine that was removed and made again never uses the new one.
    const char* startedOn = std::getenv(kMachineIdEnv);
    const char* startedAt = std::getenv(kMachineEnv);
    if (startedOn && *startedOn && startedAt && root_ == std::filesystem::path(startedAt) &&
        id_ != startedOn)
        throw MachineError("the machine at " + root_.string() +
                           " is not the one this program was started on");
}

Machine& Machine::Current() {
    if (const Machine* m = g_machine.load(std::memory_order_acquire))
        return *const_cast<Machine*>(m);
    std::lock_guard lock(g_machineLock);
    if (const Machine* m = g_machine.load(std::memory_order_relaxed))
        return *const_cast<Machine*>(m);
    const char* env = std::getenv(kMachineEnv);
    std::string dir = env ? env : "";
    if (dir.empty())
        throw MachineError("no machine selected: use --machine DIR or set NRV_MACHINE");
    auto root = std::filesystem::absolute(dir).lexically_normal();
    MachinesUsed().emplace_back(new Machine(root));
    g_machine.store(MachinesUsed().back().get(), std::memory_order_release);
    return *MachinesUsed().back();
}

void Machine::Use(const std::filesystem::path& dir) {
    auto root = std::filesystem::absolute(dir).lexically_normal();
    std::lock_guard lock(g_machineLock);
    setenv(kMachineEnv, root.c_str(), 1);
    g_machine.store(nullptr, std::memory_order_release);
}

bool Machine::Available() {
    try {
        Current();
        return true;
    } catch (const MachineError&) {
        return false;
    }
}

Identity Machine::CurrentIdentity() const {
    Identity id;
    const char* as = std::getenv(kIdentityEnv);
    if (as && std::string(as) == "LocalSystem") {
        id.user = "SYSTEM";
        id.localSystem = true;
        id.admin = true;
        return id;
    }
    id.user = settings_.user;
    id.admin = settings_.admin;
    return id;
}

namespace {

std::string NewMachineId() {
    std::random_device random;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
    return text;
}

}  // namespace

void Machine::Create(const std::filesystem::path& dir, const MachineSettings& s) {
    std::error_code ec;
    if (std::filesystem::exists(SettingsFile(dir), ec))
        throw MachineError("a machine already exists at " + dir.string() +
                           " (init --force replaces it once it is shut down)");
    std::filesystem::create_directories(dir / "drive_c", ec);
    if (ec) throw MachineError("cannot create " + dir.string() + ": " + ec.message());
    std::filesystem::create_directories(dir / "state", ec);
    // Its databases name what others could forge (the registered messages, the windows and
    // their endpoints) and hold the registry: the machine is its owner's alone.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    if (ec) throw MachineError("cannot make " + dir.string() + " its owner's: " + ec.message());
    nlohmann::json j = {{"nrvmachine", 1},
                        {"id", NewMachineId()},
                        {"platform", PlatformKindName(s.platform)},
                        {"user", s.user},
                        {"admin", s.admin},
                        {"printer", s.printer},
                        {"timeScale", s.timeScale},
                        {"computerName", s.computerName},
                        {"windowsDirectory", s.windowsDirectory},
                        {"systemDirectory", s.systemDirectory},
                        {"utcOffsetMinutes", s.utcOffsetMinutes},
                        {"journal", s.journal},
                        {"openUrls", s.openUrls},
                        {"webAgent", s.webAgent},
                        {"webAgentPort", s.webAgentPort},
                        {"messageBoxes", MessageBoxModeName(s.messageBoxes)}};
    auto tmp = SettingsFile(dir).string() + ".tmp";
    {
        std::ofstream out(tmp);
        out << j.dump(2) << "\n";
        if (!out) throw MachineError("cannot write " + tmp);
    }
    std::filesystem::rename(tmp, SettingsFile(dir), ec);
    if (ec) throw MachineError("cannot write machine.json: " + ec.message());
}

}  // namespace nrv

namespace nrv {

Identity CurrentProcessIdentity() {
    return Machine::Current().CurrentIdentity();
}

std::string MachineDirectory() {
    return Machine::Current().Root().string();
}

}  // namespace nrv
