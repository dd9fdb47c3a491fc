#include "peers/hwsim/model/timeline.h"

#include <algorithm>
#include <cmath>

namespace nrv::hwsim {

std::vector<TimelineEntry> ReadTimeline(const Json& doc, Issues& issues) {
    std::vector<TimelineEntry> entries;
    if (!doc.is_object()) return entries;
    auto it = doc.find("timeline");
    if (it == doc.end() || it->is_null()) return entries;
    JsonPath at = JsonPath().Child("timeline");
    if (!it->is_array()) {
        issues.push_back({at.Text(), "must be a list of {\"at\", \"set\", \"value\"}"});
        return entries;
    }
    if (it->size() > kMaxTimelineEntries) {
        issues.push_back({at.Text(), "holds " + std::to_string(it->size()) + " entries; at most " +
                                         std::to_string(kMaxTimelineEntries) + " are possible"});
        return entries;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& item = (*it)[i];
        FieldReader r(item, at.Child(i), issues);
        if (!r.IsObject()) continue;
        TimelineEntry e;
        e.position = i;
        const Json* when = r.Field("at");
        if (!when || !when->is_number() || !std::isfinite(when->get<double>()) ||
            when->get<double>() < 0)
            r.Report(r.Path().Child("at"), "must be the seconds after boot, 0 or more");
        else
            e.at = when->get<double>();
        const Json* set = r.Field("set");
        if (!set || !set->is_string()) {
            r.Report(r.Path().Child("set"),
                     "must be the path of a field, such as \"ide/0/status\"");
        } else {
            try {
                e.path = JsonPath::Parse(set->get<std::string>());
                if (e.path.IsRoot() || e.path.Segments()[0] == "timeline")
                    r.Report(r.Path().Child("set"),
                             "cannot change the whole description or the timeline");
            } catch (const PathError& err) {
                r.Report(r.Path().Child("set"), err.what());
            }
        }
        r.Field("value");
        if (!item.contains("value"))
            r.Report(r.Path().Child("value"), "is needed (null removes the item)");
        else
            e.value = item.at("value");
        r.Finish();
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TimelineEntry& a, const TimelineEntry& b) { return a.at < b.at; });
    return entries;
}

Json DescriptionAt(const Json& doc, const std::vector<TimelineEntry>& entries, double seconds) {
    Json now = doc;
    for (const auto& e : entries) {
        if (e.at > seconds) break;
        AssignAt(now, e.path, e.value);
    }
    return now;
}

}  // namespace nrv::hwsim
