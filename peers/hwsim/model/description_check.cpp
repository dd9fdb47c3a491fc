#include "peers/hwsim/model/description_check.h"

#include "peers/hwsim/model/description_compiler.h"
#include "peers/hwsim/model/description_file.h"

namespace nrv::hwsim {

std::string DescriptionCheck::Summary() const {
    if (!doc) return notJson;
    if (issues.empty()) return "valid";
    std::string text = issues.front().Text();
    if (issues.size() > 1) text += " (and " + std::to_string(issues.size() - 1) + " more)";
    return text;
}

DescriptionCheck CheckDescriptionText(const std::string& text) {
    try {
        return CheckDescription(ParseDescriptionText(text));
    } catch (const DescriptionError& e) {
        DescriptionCheck check;
        check.notJson = e.what();
        return check;
    }
}

DescriptionCheck CheckDescription(Json doc) {
    DescriptionCheck check;
    check.issues = CompileDescription(doc).issues;
    check.doc = std::move(doc);
    return check;
}

}  // namespace nrv::hwsim
