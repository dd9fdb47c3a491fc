// The description's place and its text: what both builds share of the description file.
#include "peers/hwsim/model/description_file.h"

#include <algorithm>

#include "platform/include/nrv/extensions.h"

namespace nrv::hwsim {
namespace {

// nlohmann's parser is not recursive, but a deep document is costly to walk and destroy.
int Nesting(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::filesystem::path DescriptionPath() {
    return std::filesystem::path(MachineDirectory()) / "hardware.json";
}

Json ParseDescriptionText(const std::string& text) {
    if (text.size() > kMaxDescriptionBytes)
        throw DescriptionError("is larger than " + std::to_string(kMaxDescriptionBytes) + " bytes");
    if (Nesting(text) > kMaxNesting)
        throw DescriptionError("nests deeper than " + std::to_string(kMaxNesting) + " levels");
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 3: ..." without the tag.
        std::string what = e.what();
        auto tag = what.find("] ");
        throw DescriptionError("is not JSON: " +
                               (tag == std::string::npos ? what : what.substr(tag + 2)));
    }
}

}  // namespace nrv::hwsim
