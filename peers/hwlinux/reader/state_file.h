// What the library remembers between calls and between processes of one machine: a JSON
// document in a file, changed under a lock so that two processes never lose each other's change.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

namespace nrv::hwlinux {

class StateFile {
public:
    explicit StateFile(std::filesystem::path path) : path_(std::move(path)) {}

    // The stored document; an empty object when there is none or it cannot be read.
    nlohmann::json Read() const;
    // Runs `change` on the stored document under the lock and replaces the file when the
    // document changed. Failing to write loses only the change (it is made again next time).
    nlohmann::json Update(const std::function<void(nlohmann::json&)>& change) const;

private:
    std::filesystem::path path_;
};

}  // namespace nrv::hwlinux
