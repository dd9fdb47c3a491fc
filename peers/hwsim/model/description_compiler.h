// Turns a description into what the library answers from: the state at boot and the state after
// each timeline entry, each checked in full.
#pragma once

#include <memory>
#include <vector>

#include "peers/hwsim/model/field_reader.h"
#include "peers/hwsim/model/hardware_state.h"
#include "peers/hwsim/model/timeline.h"

namespace nrv::hwsim {

class CompiledDescription {
  public:
    struct Step {
        double at;
        std::shared_ptr<const HardwareState> state;
    };

    CompiledDescription(std::shared_ptr<const HardwareState> base, std::vector<Step> steps)
        : base_(std::move(base)), steps_(std::move(steps)) {}

    bool HasTimeline() const { return !steps_.empty(); }
    // The state `seconds` after boot.
    const HardwareState& At(double seconds) const;

  private:
    std::shared_ptr<const HardwareState> base_;
    std::vector<Step> steps_;  // in time order
};

struct CompileResult {
    std::shared_ptr<const CompiledDescription> compiled;  // null when there are issues
    Issues issues;
};

CompileResult CompileDescription(const Json& doc);

}  // namespace nrv::hwsim
