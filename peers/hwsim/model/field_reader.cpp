#include "peers/hwsim/model/field_reader.h"

#include <cmath>

#include "platform/include/nrv/extensions.h"

namespace nrv::hwsim {
namespace {

// A raw record may be longer than any output, to try wrong sizes; this bounds the file's cost.
constexpr std::size_t kMaxRawBytes = 4096;

std::string Range(std::uint64_t max) {
    return "0.." + std::to_string(max);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ReadWholeNumber(const Json& value, std::uint64_t max, std::uint64_t& out) {
    if (value.is_number_unsigned()) {
        out = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v < 0) return false;
        out = static_cast<std::uint64_t>(v);
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        if (!(d >= 0) || d != std::floor(d) || d > static_cast<double>(max)) return false;
        out = static_cast<std::uint64_t>(d);
    } else {
        return false;
    }
    return out <= max;
}

bool ParseHexBytes(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return false;
        int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

FieldReader::FieldReader(const Json& value, JsonPath path, Issues& issues)
    : path_(std::move(path)), issues_(issues) {
    if (value.is_object())
        object_ = &value;
    else
        Report(path_, "must be an object");
}

void FieldReader::Report(const JsonPath& at, const std::string& reason) {
    issues_.push_back({at.Text(), reason});
}

const Json* FieldReader::Field(const char* key) {
    known_.insert(key);
    if (!object_) return nullptr;
    auto it = object_->find(key);
    if (it == object_->end() || it->is_null()) return nullptr;
    return &*it;
}

std::uint32_t FieldReader::Number(const char* key, std::uint32_t max, std::uint32_t fallback) {
    const Json* v = Field(key);
    if (!v) return fallback;
    std::uint64_t n = 0;
    if (ReadWholeNumber(*v, max, n)) return static_cast<std::uint32_t>(n);
    Report(path_.Child(key), "must be a whole number " + Range(max));
    return fallback;
}

std::uint32_t FieldReader::Named(const char* key, std::span<const NamedValue> names,
                                 std::uint32_t max, std::uint32_t fallback) {
    const Json* v = Field(key);
    if (!v) return fallback;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        for (const auto& n : names)
            if (s == n.name) return n.value;
    } else {
        std::uint64_t n = 0;
        if (ReadWholeNumber(*v, max, n)) return static_cast<std::uint32_t>(n);
    }
    std::string choices;
    for (const auto& n : names) choices += std::string(n.name) + ", ";
    Report(path_.Child(key),
           "must be " + choices + "or a number " + Range(max) + ", not " + v->dump());
    return fallback;
}

std::uint32_t FieldReader::Flag(const char* key, std::uint32_t whenTrue, std::uint32_t max,
                                std::uint32_t fallback) {
    const Json* v = Field(key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>() ? whenTrue : 0;
    std::uint64_t n = 0;
    if (ReadWholeNumber(*v, max, n)) return static_cast<std::uint32_t>(n);
    Report(path_.Child(key), "must be true, false or a number " + Range(max));
    return fallback;
}

std::string FieldReader::Text(const char* key, std::size_t maxBytes) {
    const Json* v = Field(key);
    if (!v) return {};
    if (!v->is_string()) {
        Report(path_.Child(key), "must be a text");
        return {};
    }
    std::string converted;
    if (!Utf8ToCp1252(v->get_ref<const std::string&>(), converted)) {
        Report(path_.Child(key), "has characters that Windows-1252 cannot write");
        return {};
    }
    if (converted.size() > maxBytes) {
        Report(path_.Child(key), "is " + std::to_string(converted.size()) +
                                     " bytes long; the field holds " + std::to_string(maxBytes) +
                                     " and its terminating zero");
        return {};
    }
    return converted;
}

std::uint32_t FieldReader::DriveLetters(const char* key) {
    const Json* v = Field(key);
    if (!v) return 0;
    if (!v->is_string()) {
        std::uint64_t n = 0;
        if (ReadWholeNumber(*v, 0xFFFFFFFFu, n)) return static_cast<std::uint32_t>(n);
        Report(path_.Child(key), "must be letters such as \"C:D:\" or a mask 0..4294967295");
        return 0;
    }
    std::uint32_t mask = 0;
    for (char c : v->get_ref<const std::string&>()) {
        if (c == ':' || c == ' ') continue;
        char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') {
            Report(path_.Child(key), std::string("'") + c + "' is not a drive letter");
            return 0;
        }
        mask |= 1u << (upper - 'A');
    }
    return mask;
}

RawList FieldReader::Raw(std::initializer_list<Request> allowed) {
    RawList list;
    const Json* v = Field("raw");
    if (!v) return list;
    JsonPath at = path_.Child("raw");
    if (!v->is_array()) {
        Report(at, "must be a list of {\"request\", \"offset\", \"bytes\"}");
        return list;
    }
    for (std::size_t i = 0; i < v->size(); ++i) {
        FieldReader entry((*v)[i], at.Child(i), issues_);
        if (!entry.IsObject()) continue;
        RawBytes raw;
        const Json* request = entry.Field("request");
        if (!request || !request->is_string()) {
            entry.Report(entry.Path().Child("request"),
                         "must name a request such as \"0x05/0x00\"");
        } else {
            raw.request = ParseRequestName(request->get<std::string>());
            bool fits = false;
            for (Request r : allowed) fits = fits || (raw.request && raw.request->id == r);
            if (!fits) {
                std::string names;
                for (Request r : allowed)
                    names += (names.empty() ? "" : ", ") + RequestName(EntryOf(r));
                entry.Report(
                    entry.Path().Child("request"),
                    request->get<std::string>() + " is not answered by this item (" + names + ")");
            }
        }
        if (entry.Field("offset")) raw.offset = entry.Number("offset", 0xFFFF, 0);
        const Json* bytes = entry.Field("bytes");
        if (!bytes || !bytes->is_string() || !ParseHexBytes(bytes->get<std::string>(), raw.bytes)) {
            entry.Report(entry.Path().Child("bytes"),
                         "must be hexadecimal byte pairs, such as \"41 42 00\"");
        } else if (raw.bytes.size() > kMaxRawBytes) {
            entry.Report(entry.Path().Child("bytes"),
                         "holds more than " + std::to_string(kMaxRawBytes) + " bytes");
        }
        entry.Finish();
        list.push_back(std::move(raw));
    }
    return list;
}

void FieldReader::Finish() {
    if (!object_) return;
    for (auto it = object_->begin(); it != object_->end(); ++it) {
        if (it.key() == "comment" || known_.count(it.key())) continue;
        Report(path_.Child(it.key()), "is not a field here");
    }
}

}  // namespace nrv::hwsim
