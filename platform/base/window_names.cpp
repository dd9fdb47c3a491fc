#include "platform/base/window_names.h"

namespace nrv {

std::string FoldWindowName(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
            b = static_cast<unsigned char>(b - 0x20);
        else if (b == 0x9A || b == 0x9C || b == 0x9E)  // š œ ž
            b = static_cast<unsigned char>(b - 0x10);
        else if (b == 0xFF)  // ÿ
            b = 0x9F;
        c = static_cast<char>(b);
    }
    return folded;
}

}  // namespace nrv
