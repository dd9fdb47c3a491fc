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

const HardwareState& CompiledDescription::At(double seconds) const {
    auto after = std::upper_bound(steps_.begin(), steps_.end(), seconds,
                                  [](double s, const Step& step) { return s < step.at; });
    return after == steps_.begin() ? *base_ : *std::prev(after)->state;
}

CompileResult CompileDescription(const Json& doc) {
    CompileResult result;
    auto base = std::make_shared<HardwareState>(ReadHardwareState(doc, result.issues));
    auto entries = ReadTimeline(doc, result.issues);
    if (!result.issues.empty()) return result;

    // Each entry is checked on the description as it stands when the entry is due.
    std::vector<CompiledDescription::Step> steps;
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
        auto state = std::make_shared<HardwareState>(ReadHardwareState(now, stepIssues));
        if (!stepIssues.empty()) {
            for (const auto& issue : stepIssues)
                result.issues.push_back({where, what + " makes " + issue.Text()});
            return result;
        }
        steps.push_back({e.at, std::move(state)});
    }
    result.compiled = std::make_shared<CompiledDescription>(std::move(base), std::move(steps));
    return result;
}

}  // namespace nrv::hwsim
