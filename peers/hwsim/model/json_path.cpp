#include "peers/hwsim/model/json_path.h"

#include <cstdlib>

namespace nrv::hwsim {
namespace {

bool IsIndex(const std::string& segment) {
    if (segment.empty() || segment.size() > 9) return false;
    for (char c : segment)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsArrayPosition(const std::string& segment) {
    return segment == "-" || IsIndex(segment);
}

const char* KindOf(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        default:
            return "a value";
    }
}

// The array position a segment names: an index, or the size for "-". Throws past the end.
std::size_t Position(const Json& array, const std::string& segment, const JsonPath& at,
                     bool allowAppend) {
    if (!IsArrayPosition(segment))
        throw PathError(at.Text() + ": is a list; '" + segment + "' is not an index");
    std::size_t n = segment == "-" ? array.size() : std::strtoul(segment.c_str(), nullptr, 10);
    if (n < array.size() || (allowAppend && n == array.size())) return n;
    throw PathError(at.Text() + ": index " + segment + " is past the end (" +
                    std::to_string(array.size()) + " items)");
}

}  // namespace

JsonPath JsonPath::Parse(const std::string& text) {
    JsonPath path;
    std::size_t start = !text.empty() && text[0] == '/' ? 1 : 0;
    if (start >= text.size()) return path;
    while (true) {
        std::size_t slash = text.find('/', start);
        std::string segment =
            text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty()) throw PathError("path '" + text + "' has an empty segment");
        path.segments_.push_back(segment);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return path;
}

std::string JsonPath::Text() const {
    if (segments_.empty()) return "/";
    std::string text;
    for (const auto& s : segments_) text += "/" + s;
    return text;
}

JsonPath JsonPath::Child(const std::string& segment) const {
    JsonPath p = *this;
    p.segments_.push_back(segment);
    return p;
}

JsonPath JsonPath::Child(std::size_t index) const {
    return Child(std::to_string(index));
}

const Json* FindAt(const Json& doc, const JsonPath& path, std::string* reason) {
    const Json* at = &doc;
    JsonPath walked;
    for (const auto& segment : path.Segments()) {
        std::string why;
        if (at->is_object()) {
            auto it = at->find(segment);
            if (it == at->end())
                why = walked.Text() + ": has no field '" + segment + "'";
            else
                at = &*it;
        } else if (at->is_array()) {
            try {
                at = &(*at)[Position(*at, segment, walked, false)];
            } catch (const PathError& e) {
                why = e.what();
            }
        } else {
            why = walked.Text() + ": is " + KindOf(*at) + ", not a list or an object";
        }
        if (!why.empty()) {
            if (reason) *reason = why;
            return nullptr;
        }
        walked = walked.Child(segment);
    }
    return at;
}

void AssignAt(Json& doc, const JsonPath& path, Json value) {
    if (path.IsRoot()) {
        doc = std::move(value);
        return;
    }
    const auto& segments = path.Segments();
    Json* at = &doc;
    JsonPath walked;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string& segment = segments[i];
        bool last = i + 1 == segments.size();
        Json fresh = last                               ? Json()
                     : IsArrayPosition(segments[i + 1]) ? Json::array()
                                                        : Json::object();
        if (at->is_object()) {
            Json& slot = (*at)[segment];
            if (last)
                slot = std::move(value);
            else if (slot.is_null())
                slot = std::move(fresh);
            at = &slot;
        } else if (at->is_array()) {
            std::size_t n = Position(*at, segment, walked, true);
            if (n == at->size())
                at->push_back(last ? std::move(value) : std::move(fresh));
            else if (last)
                (*at)[n] = std::move(value);
            else if ((*at)[n].is_null())
                (*at)[n] = std::move(fresh);
            at = &(*at)[n];
        } else {
            throw PathError(walked.Text() + ": is " + KindOf(*at) + ", not a list or an object");
        }
        walked = walked.Child(segment);
    }
}

}  // namespace nrv::hwsim
