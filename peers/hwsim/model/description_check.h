// Checks the text of a description in full, as the tools do before they install or replace it
// and as `nrvmachine hw show` reports it.
#pragma once

#include <optional>
#include <string>

#include "peers/hwsim/model/field_reader.h"
#include "peers/hwsim/model/json_path.h"

namespace nrv::hwsim {

struct DescriptionCheck {
    std::optional<Json> doc;  // none when the text is not a JSON document
    std::string notJson;      // why not
    Issues issues;            // what is wrong with the document

    bool Ok() const { return doc && issues.empty(); }
    // One line: the reason the text is not JSON, or the first issue and how many more there are.
    std::string Summary() const;
};

DescriptionCheck CheckDescriptionText(const std::string& text);
DescriptionCheck CheckDescription(Json doc);

}  // namespace nrv::hwsim
