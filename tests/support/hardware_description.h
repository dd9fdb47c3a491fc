// Hardware descriptions for tests: the examples of peers/hwsim/examples and a writer that
// replaces a machine's description the way every writer must (a whole file, renamed in place).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace nrvtest {

inline std::filesystem::path ExamplePath(const std::string& name) {
    return std::filesystem::path(NRV_SOURCE_DIR) / "peers/hwsim/examples" / (name + ".json");
}

inline std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ExampleText(const std::string& name) {
    return ReadFileText(ExamplePath(name));
}

inline std::filesystem::path DescriptionFile(const std::filesystem::path& machineRoot) {
    return machineRoot / "hardware.json";
}

inline void WriteDescription(const std::filesystem::path& machineRoot, const std::string& json) {
    auto tmp = machineRoot / "hardware.json.test";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << json;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, DescriptionFile(machineRoot));
}

}  // namespace nrvtest
