// Paths into a hardware description, as the tools and the timeline name a field:
// "ide/0/status" or "/ide/0/status"; segments are field names or array indexes, "-" is past
// the end of an array.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nrv::hwsim {

using Json = nlohmann::ordered_json;

// A path that does not parse or does not lead anywhere; what() names the path and the reason.
class PathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonPath {
public:
    JsonPath() = default;
    // Throws PathError for an empty segment ("ide//0").
    static JsonPath Parse(const std::string& text);

    bool IsRoot() const { return segments_.empty(); }
    const std::vector<std::string>& Segments() const { return segments_; }
    // "/ide/0/status"; "/" for the root.
    std::string Text() const;
    JsonPath Child(const std::string& segment) const;
    JsonPath Child(std::size_t index) const;

private:
    std::vector<std::string> segments_;
};

// The value at `path`, or null with `reason` set when there is none.
const Json* FindAt(const Json& doc, const JsonPath& path, std::string* reason = nullptr);

// Stores `value` at `path`. Missing fields on the way are created (an array when the next
// segment is an index, else an object); an array index may be one past the end to append.
// Throws PathError when the path runs through a value that cannot hold it.
void AssignAt(Json& doc, const JsonPath& path, Json value);

}  // namespace nrv::hwsim
