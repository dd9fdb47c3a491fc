#include "peers/hwlinux/reader/smart_source.h"

#include <unistd.h>

#include <algorithm>
#include <regex>
#include <tuple>

#include "peers/hwlinux/reader/bounded_run.h"
#include "peers/hwlinux/reader/smart_fields.h"

namespace nrv::hwlinux {
namespace {

constexpr std::size_t kOutputLimit = 4 * 1024 * 1024;
// smartctl's exit status bits: the command line was not understood, the device did not open.
constexpr int kCommandLineError = 1, kDeviceOpenFailed = 2;

const char* const kSmartctlPaths[] = {"/usr/sbin/smartctl", "/sbin/smartctl", "/usr/bin/smartctl"};

std::string InstalledSmartctl() {
    for (const char* path : kSmartctlPaths)
        if (access(path, X_OK) == 0) return path;
    return "";
}

bool IsUsable(const nlohmann::json& output) {
    return output.is_object() && output.contains("device");
}

}  // namespace

std::vector<std::string> Disks(const SysTree& tree) {
    static const std::regex kDisk(
        "(sd[a-z]+|hd[a-z]+|nvme[0-9]+n[0-9]+|vd[a-z]+|xvd[a-z]+|mmcblk[0-9]+)");
    std::vector<std::string> devices;
    for (const auto& name : tree.List("sys/block")) {
        if (!std::regex_match(name, kDisk)) continue;
        if (tree.Number(Join(Join("sys/block", name), "removable")).value_or(0) == 1) continue;
        devices.push_back(name);
    }
    return devices;
}

std::optional<nlohmann::json> RunSmartctl(const std::string& program, const std::string& device,
                                          std::chrono::milliseconds limit) {
    RunOutcome run =
        RunBounded({program, "--json=c", "--all", "/dev/" + device}, limit, kOutputLimit);
    if (!run.finished || run.exitStatus & (kCommandLineError | kDeviceOpenFailed))
        return std::nullopt;
    auto output = nlohmann::json::parse(run.output, nullptr, false);
    if (!IsUsable(output)) return std::nullopt;
    return output;
}

SmartSource::SmartSource(const SysTree& tree, std::filesystem::path statePath)
    : tree_(tree), state_(std::move(statePath)) {}

bool SmartSource::Fresh(std::int64_t nowSeconds) const {
    return loaded_ && runAt_ <= nowSeconds && nowSeconds - runAt_ < kSmartIntervalSeconds;
}

std::pair<nlohmann::json, nlohmann::json> SmartSource::Collect() const {
    nlohmann::json drives = nlohmann::json::object(), noSmart = nlohmann::json::object();
    const bool live = tree_.Root() == "/";
    const std::string program = live ? InstalledSmartctl() : "";
    for (const auto& device : Disks(tree_)) {
        std::optional<nlohmann::json> output;
        std::string why;
        if (live && program.empty()) {
            why = "smartctl is not installed (Debian's smartmontools)";
        } else if (live) {
            output = RunSmartctl(program, device, kSmartctlLimit);
            why = "smartctl cannot read SMART from /dev/" + device +
                  " (virtual disks have none; reading it may need root)";
        } else {
            auto text = tree_.Bytes("smartctl/" + device + ".json", kOutputLimit);
            if (text) output = nlohmann::json::parse(*text, nullptr, false);
            why = "no usable saved report smartctl/" + device + ".json";
        }
        if (output && IsUsable(*output) &&
            !Member(*output, "smart_support").value("available", true))
            why = "smartctl: the drive has no SMART";
        else if (output && IsUsable(*output))
            why.clear();
        if (why.empty())
            drives[device] = std::move(*output);
        else
            noSmart[device] = why;
    }
    return {drives, noSmart};
}

std::shared_ptr<const std::vector<SmartReport>> SmartSource::MakeReports() const {
    auto reports = std::make_shared<std::vector<SmartReport>>();
    for (const auto& [device, output] : drives_.items()) {
        SmartReport r{device, output, "", std::nullopt};
        auto baseline = crcBaselines_.find(DriveKey(output, device));
        if (baseline != crcBaselines_.end() && baseline->is_number_integer())
            r.crcBaseline = baseline->get<std::int64_t>();
        reports->push_back(std::move(r));
    }
    for (const auto& [device, why] : noSmart_.items())
        reports->push_back(
            {device, nullptr, why.is_string() ? why.get<std::string>() : "no SMART", std::nullopt});
    std::sort(reports->begin(), reports->end(),
              [](const auto& a, const auto& b) { return NaturalLess(a.device, b.device); });
    return reports;
}

std::shared_ptr<const std::vector<SmartReport>> SmartSource::Reports(std::int64_t nowSeconds) {
    std::lock_guard guard(lock_);
    if (Fresh(nowSeconds)) return reports_;
    // Another process of the machine may have asked the drives within the interval.
    nlohmann::json stored = state_.Read();
    runAt_ = stored.value("runAt", std::int64_t{0});
    drives_ = stored.value("drives", nlohmann::json::object());
    crcBaselines_ = stored.value("crcBaseline", nlohmann::json::object());
    noSmart_ = stored.value("noSmart", nlohmann::json::object());
    loaded_ = stored.contains("runAt");
    if (!Fresh(nowSeconds)) {
        std::tie(drives_, noSmart_) = Collect();
        runAt_ = nowSeconds;
        loaded_ = true;
        nlohmann::json doc = state_.Update([&](nlohmann::json& d) {
            d["runAt"] = runAt_;
            d["drives"] = drives_;
            d["noSmart"] = noSmart_;
            nlohmann::json& baselines = d["crcBaseline"];
            if (!baselines.is_object()) baselines = nlohmann::json::object();
            for (const auto& [device, output] : drives_.items()) {
                auto count = CrcErrorCount(output);
                const std::string key = DriveKey(output, device);
                if (count && !baselines.contains(key)) baselines[key] = *count;
            }
        });
        crcBaselines_ = doc["crcBaseline"];
    }
    reports_ = MakeReports();
    return reports_;
}

}  // namespace nrv::hwlinux
