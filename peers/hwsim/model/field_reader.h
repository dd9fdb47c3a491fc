// Reads the typed fields of one object of a hardware description, collecting every problem with
// the path of the field and the reason, so a description is checked in full in one pass.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "peers/hwsim/model/hardware_state.h"
#include "peers/hwsim/model/json_path.h"

namespace nrv::hwsim {

struct Issue {
    std::string path;
    std::string reason;
    std::string Text() const { return path + ": " + reason; }
};
using Issues = std::vector<Issue>;

// A status or code written by name, or as a number.
struct NamedValue {
    const char* name;
    std::uint32_t value;
};

class FieldReader {
public:
    FieldReader(const Json& value, JsonPath path, Issues& issues);

    bool IsObject() const { return object_ != nullptr; }
    const JsonPath& Path() const { return path_; }
    void Report(const JsonPath& at, const std::string& reason);

    // The field, or null when it is missing or null (both mean "not given").
    const Json* Field(const char* key);
    // Whole numbers 0..max.
    std::uint32_t Number(const char* key, std::uint32_t max, std::uint32_t fallback);
    // One of `names`, or a number 0..max.
    std::uint32_t Named(const char* key, std::span<const NamedValue> names, std::uint32_t max,
                        std::uint32_t fallback);
    // true gives `whenTrue`, false 0; a number 0..max is taken as it is.
    std::uint32_t Flag(const char* key, std::uint32_t whenTrue, std::uint32_t max,
                       std::uint32_t fallback);
    // UTF-8 text, returned in Windows-1252; at most `maxBytes` bytes there.
    std::string Text(const char* key, std::size_t maxBytes);
    // Letters "C:D:" (colons and blanks optional) or the mask as a number.
    std::uint32_t DriveLetters(const char* key);
    // The "raw" list: records answered with given bytes, for the requests in `allowed`.
    RawList Raw(std::initializer_list<Request> allowed);

    // Reports the fields nobody asked for; "comment" is allowed everywhere.
    void Finish();

private:
    const Json* object_ = nullptr;
    JsonPath path_;
    Issues& issues_;
    std::set<std::string> known_;
};

// Whole number 0..max from a JSON value; false when it is not one.
bool ReadWholeNumber(const Json& value, std::uint64_t max, std::uint64_t& out);
// Hex digit pairs, blanks allowed between pairs.
bool ParseHexBytes(const std::string& text, std::vector<std::uint8_t>& out);

}  // namespace nrv::hwsim
