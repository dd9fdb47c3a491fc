// The files of a Linux machine under a root folder: "/" on the machine itself, or a copy of a
// machine's /sys and /proc kept elsewhere. Kernel attribute files are small texts; every read
// is bounded, and a file that is missing or unreadable reads as nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nrv::hwlinux {

// The files a reader read, each with what it held (short texts as they are, longer ones by
// their size): what `nrvmachine hw show` says a reading came from.
using ReadTrace = std::vector<std::pair<std::string, std::string>>;

class SysTree {
public:
    explicit SysTree(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path PathOf(const std::string& relative) const { return root_ / relative; }

    // The file's bytes, at most `maxBytes` of them.
    std::optional<std::string> Bytes(const std::string& relative, std::size_t maxBytes) const;
    // The text without its trailing white space.
    std::optional<std::string> Text(const std::string& relative) const;
    // A decimal whole number, as kernel attributes write them.
    std::optional<std::int64_t> Number(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // The names in a folder that begin with `prefix`, in natural order (hwmon2 before hwmon10).
    std::vector<std::string> List(const std::string& relative,
                                  const std::string& prefix = "") const;

    // Every successful read from now on is added to `trace` (null: none is). One reader at a
    // time may trace a tree.
    void TraceInto(ReadTrace* trace) const { trace_ = trace; }

private:
    std::filesystem::path root_;
    mutable ReadTrace* trace_ = nullptr;
};

// "a/b" joined as a relative path.
std::string Join(const std::string& a, const std::string& b);

// Natural order of names: digit runs compare as numbers.
bool NaturalLess(const std::string& a, const std::string& b);

// The name without `suffix` ("temp1_input", "_input" -> "temp1"); none when it does not end so.
std::optional<std::string> StemOf(const std::string& name, const std::string& suffix);

// The number that ends a name ("hwmon12" -> 12); none when it does not end in digits.
std::optional<std::uint32_t> TrailingNumber(const std::string& name);

}  // namespace nrv::hwlinux
