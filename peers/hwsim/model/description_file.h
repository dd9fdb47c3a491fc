// The machine's hardware description file: where it is, how it is read safely, and how it is
// replaced so that a reader never sees half a file.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "peers/hwsim/model/json_path.h"

namespace nrv::hwsim {

// A description file that cannot be read or is not a JSON document; what() says why.
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bounds that keep a hostile file from costing the reader its memory or its stack.
constexpr std::size_t kMaxDescriptionBytes = 1024 * 1024;
constexpr int kMaxNesting = 32;

// hardware.json in the current machine's directory.
std::filesystem::path DescriptionPath();

// Parses the text of a description; throws DescriptionError.
Json ParseDescriptionText(const std::string& text);

// Reads a whole file of at most kMaxDescriptionBytes; throws DescriptionError. `st`, when
// given, receives the status of the file that was read.
std::string ReadDescriptionText(const std::filesystem::path& path, struct stat* st = nullptr);

// Writes `text` to a temporary file beside `path` and renames it over `path`; throws
// DescriptionError and leaves `path` as it was on failure.
void ReplaceDescriptionFile(const std::filesystem::path& path, const std::string& text);

// Held while a tool reads, changes and replaces the description, so two changes never
// overwrite each other. Readers do not take it.
class DescriptionWriteLock {
public:
    explicit DescriptionWriteLock(const std::filesystem::path& path);
    ~DescriptionWriteLock();
    DescriptionWriteLock(const DescriptionWriteLock&) = delete;
    DescriptionWriteLock& operator=(const DescriptionWriteLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace nrv::hwsim
