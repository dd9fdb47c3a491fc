// The timeline of a description: "at T seconds of machine time after boot, set this field",
// so a description plays a failing drive or a wearing battery on its own.
#pragma once

#include <vector>

#include "peers/hwsim/model/field_reader.h"
#include "peers/hwsim/model/json_path.h"

namespace nrv::hwsim {

// Each entry is checked on the whole description, so this bounds the cost of a reload.
constexpr std::size_t kMaxTimelineEntries = 1000;

struct TimelineEntry {
    double at = 0;  // seconds after boot
    JsonPath path;
    Json value;
    std::size_t position = 0;  // in the description's "timeline" list
};

// The entries in time order; entries due at the same time keep their order.
std::vector<TimelineEntry> ReadTimeline(const Json& doc, Issues& issues);

// The description as it stands `seconds` after boot: every entry due applied to the base.
// The entries must have been read from `doc` without issues.
Json DescriptionAt(const Json& doc, const std::vector<TimelineEntry>& entries, double seconds);

}  // namespace nrv::hwsim
