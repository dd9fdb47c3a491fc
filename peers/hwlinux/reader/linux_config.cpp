#include "peers/hwlinux/reader/linux_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace nrv::hwlinux {

std::optional<std::filesystem::path> ParseLinuxHardwareOption(const std::string& option) {
    const std::string word = "linux";
    if (option == word) return std::filesystem::path("/");
    if (option.compare(0, word.size() + 1, word + ":") != 0) return std::nullopt;
    std::string root = option.substr(word.size() + 1);
    if (root.empty()) throw std::invalid_argument("linux: needs a root folder after the colon");
    return std::filesystem::path(root);
}

void WriteLinuxConfig(const std::filesystem::path& machineRoot, const std::filesystem::path& root) {
    std::error_code ec;
    auto absolute = std::filesystem::canonical(root, ec);
    if (ec) throw std::runtime_error(root.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(absolute / "sys", ec))
        throw std::runtime_error(root.string() +
                                 " has no sys folder: not the root of a Linux machine");
    const auto path = machineRoot / kConfigFileName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << nlohmann::json{{"root", absolute.string()}}.dump(1) << "\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::filesystem::path> ReadLinuxConfig(const std::filesystem::path& machineRoot) {
    std::ifstream in(machineRoot / kConfigFileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_string()) return std::nullopt;
    std::filesystem::path root = doc["root"].get<std::string>();
    if (!root.is_absolute()) return std::nullopt;
    return root;
}

}  // namespace nrv::hwlinux
