#include "peers/hwsim/model/description_compiler.h"

#include <algorithm>
#include <cstdio>

#include "peers/hwsim/model/state_reader.h"

namespace nrv::hwsim {
namespace {

std::string Seconds(double at) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", at);
    return text;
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
        ReadHardwareState(now, stepIssues);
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
