#include "peers/hwsim/model/description_compiler.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "peers/hwsim/model/state_reader.h"

namespace nrv::hwsim {
namespace {

std::string Seconds(double at) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", at);
    return text;
}

// The list item a path runs into ("ide/2/status": item 2, "ide/-": the last), if it does.
std::optional<std::size_t> ItemIndex(const Json& list, const std::string& segment) {
    if (list.empty()) return std::nullopt;
    if (segment == "-") return list.size() - 1;
    if (segment.empty() || segment.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::size_t index = std::stoul(segment);
    return index < list.size() ? std::optional(index) : std::nullopt;
}

// What a timeline entry setting `path` can have changed, alone in a description of its own: the
// item of a hardware list the path runs into (at its place, the items before it absent), or else
// the whole top-level field it lies in ("results" among them: its entries cannot be absent). The
// state reader checks each section and each item on its own, so when the rest was valid this part
// shows every issue the change made, at the same paths, for the cost of the part rather than of the
// whole description.
Json PartSetBy(const Json& now, const JsonPath& path) {
    const auto& segments = path.Segments();
    if (segments.empty()) return now;
    Json part = Json::object();
    auto section = now.find(segments[0]);
    if (section == now.end()) return part;
    std::optional<std::size_t> index;
    if (segments.size() > 1 && section->is_array() && segments[0] != "results")
        index = ItemIndex(*section, segments[1]);
    if (!index) {
        part[segments[0]] = *section;
        return part;
    }
    Json items(Json::value_t::array);
    for (std::size_t i = 0; i < *index; ++i) items.push_back(nullptr);
    items.push_back((*section)[*index]);
    part[segments[0]] = std::move(items);
    return part;
}

}  // namespace

CompiledDescription::CompiledDescription(Json doc, std::vector<TimelineEntry> entries,
                                         std::shared_ptr<const HardwareState> base)
    : doc_(std::move(doc)), entries_(std::move(entries)), base_(std::move(base)) {}

std::shared_ptr<const HardwareState> CompiledDescription::At(double seconds) const {
    auto after = std::upper_bound(entries_.begin(), entries_.end(), seconds,
                                  [](double s, const TimelineEntry& e) { return s < e.at; });
    std::size_t due = static_cast<std::size_t>(after - entries_.begin());
    if (due == 0) return base_;
    std::lock_guard guard(lock_);
    if (due != cachedDue_ || !cached_) {
        Issues none;  // every step was checked when the description was compiled
        cached_ = std::make_shared<HardwareState>(
            ReadHardwareState(DescriptionAt(doc_, entries_, seconds), none));
        cachedDue_ = due;
    }
    return cached_;
}

CompileResult CompileDescription(const Json& doc) {
    CompileResult result;
    auto base = std::make_shared<HardwareState>(ReadHardwareState(doc, result.issues));
    auto entries = ReadTimeline(doc, result.issues);
    if (!result.issues.empty()) return result;

    Json now = doc;
    for (const auto& e : entries) {
        std::string where = JsonPath().Child("timeline").Child(e.position).Text();
        std::string what = "at " + Seconds(e.at) + " s, setting " + e.path.Text();
        try {
            AssignAt(now, e.path, e.value);
        } catch (const PathError& err) {
            result.issues.push_back({where, what + ": " + err.what()});
            return result;
        }
        Issues stepIssues;
        ReadHardwareState(PartSetBy(now, e.path), stepIssues);
        if (!stepIssues.empty()) {
            for (const auto& issue : stepIssues)
                result.issues.push_back({where, what + " makes " + issue.Text()});
            return result;
        }
    }
    result.compiled =
        std::make_shared<CompiledDescription>(doc, std::move(entries), std::move(base));
    return result;
}

}  // namespace nrv::hwsim
