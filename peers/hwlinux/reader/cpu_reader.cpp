#include "peers/hwlinux/reader/cpu_reader.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "peers/hwlinux/reader/record_text.h"

namespace nrv::hwlinux {
namespace {

constexpr std::uint8_t kNormal = 2, kCorrectableErrors = 3;
constexpr std::size_t kProcFileLimit = 4 * 1024 * 1024;

using Fields = std::map<std::string, std::string>;

std::string Trimmed(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

// The blocks of /proc/cpuinfo, one per logical processor: "name : value" lines.
std::vector<Fields> CpuinfoBlocks(const std::string& text) {
    std::vector<Fields> blocks(1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (Trimmed(line).empty()) {
            if (!blocks.back().empty()) blocks.emplace_back();
            continue;
        }
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        blocks.back()[Trimmed(line.substr(0, colon))] = Trimmed(line.substr(colon + 1));
    }
    if (blocks.back().empty()) blocks.pop_back();
    return blocks;
}

std::int64_t NumberField(const Fields& f, const char* name, std::int64_t otherwise) {
    auto it = f.find(name);
    if (it == f.end() || it->second.empty()) return otherwise;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    return end == it->second.c_str() ? otherwise : static_cast<std::int64_t>(std::llround(v));
}

// Per logical processor number: the sum of its machine check, threshold and deferred error
// interrupt counts. The header row names the columns' processors.
std::map<std::int64_t, std::int64_t> MachineCheckCounts(const std::string& text) {
    std::map<std::int64_t, std::int64_t> counts;
    std::istringstream in(text);
    std::string header;
    if (!std::getline(in, header)) return counts;
    std::vector<std::int64_t> columns;
    std::istringstream heads(header);
    for (std::string word; heads >> word;)
        if (word.rfind("CPU", 0) == 0) columns.push_back(std::atoll(word.c_str() + 3));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string label;
        words >> label;
        if (label != "MCE:" && label != "THR:" && label != "DFR:") continue;
        for (std::int64_t cpu : columns) {
            std::int64_t n = 0;
            if (!(words >> n)) break;
            counts[cpu] += n;
        }
    }
    return counts;
}

std::uint32_t SpeedMHz(const SysTree& tree, const Fields& f) {
    auto processor = f.find("processor");
    if (processor != f.end()) {
        auto khz = tree.Number("sys/devices/system/cpu/cpu" + processor->second +
                               "/cpufreq/cpuinfo_max_freq");
        if (khz && *khz > 0) return static_cast<std::uint32_t>(*khz / 1000);
    }
    return static_cast<std::uint32_t>(std::max<std::int64_t>(0, NumberField(f, "cpu MHz", 0)));
}

}  // namespace

std::vector<std::optional<hwsim::Cpu>> ReadCpus(const SysTree& tree) {
    auto cpuinfo = tree.Bytes("proc/cpuinfo", kProcFileLimit);
    if (!cpuinfo) return {};
    auto counts = MachineCheckCounts(tree.Bytes("proc/interrupts", kProcFileLimit).value_or(""));
    // Packages by their physical id; each described by its first logical processor.
    std::map<std::int64_t, hwsim::Cpu> packages;
    for (const Fields& f : CpuinfoBlocks(*cpuinfo)) {
        std::int64_t package = NumberField(f, "physical id", 0);
        auto [it, first] = packages.try_emplace(package);
        hwsim::Cpu& cpu = it->second;
        if (first) {
            cpu.speedMHz = SpeedMHz(tree, f);
            cpu.stepping = static_cast<std::uint8_t>(NumberField(f, "stepping", 0));
            cpu.infoByte = static_cast<std::uint8_t>(NumberField(f, "model", 0));
            cpu.socket = static_cast<std::uint32_t>(package);
            auto model = f.find("model name");
            cpu.model =
                RecordText(model != f.end() ? model->second : "", hwsim::layout::cpu::kModel);
            cpu.status = kNormal;
        }
        auto count = counts.find(NumberField(f, "processor", -1));
        if (count != counts.end() && count->second > 0) cpu.status = kCorrectableErrors;
    }
    std::vector<std::optional<hwsim::Cpu>> cpus;
    for (auto& [package, cpu] : packages) cpus.push_back(std::move(cpu));
    return cpus;
}

}  // namespace nrv::hwlinux
