// Turns a description into what the library answers from: the state at boot, and the state at
// any later machine time, with every timeline entry checked on the description as it stands
// when the entry is due.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "peers/hwsim/model/field_reader.h"
#include "peers/hwsim/model/hardware_state.h"
#include "peers/hwsim/model/timeline.h"

namespace nrv::hwsim {

class CompiledDescription {
public:
    CompiledDescription(Json doc, std::vector<TimelineEntry> entries,
                        std::shared_ptr<const HardwareState> base);

    bool HasTimeline() const { return !entries_.empty(); }
    // The state `seconds` after boot. Only the state of the latest step asked for is kept, so
    // a long timeline costs no more memory than one state.
    std::shared_ptr<const HardwareState> At(double seconds) const;

private:
    Json doc_;
    std::vector<TimelineEntry> entries_;  // in time order
    std::shared_ptr<const HardwareState> base_;
    mutable std::mutex lock_;
    mutable std::size_t cachedDue_ = 0;  // entries applied to `cached_`
    mutable std::shared_ptr<const HardwareState> cached_;
};

struct CompileResult {
    std::shared_ptr<const CompiledDescription> compiled;  // null when there are issues
    Issues issues;
};

CompileResult CompileDescription(const Json& doc);

}  // namespace nrv::hwsim
