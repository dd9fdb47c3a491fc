#include "tools/nrvmachine/message_box_words.h"

namespace nrvtool {

std::string MessageBoxModeWords(nrv::MessageBoxMode mode) {
    switch (mode) {
        case nrv::MessageBoxMode::Wait:
            return "wait (kept open until someone answers them)";
        case nrv::MessageBoxMode::Answer:
            return "answer (shown, recorded and answered with their default button at once)";
        default:
            return "display (kept open while a display is attached, answered at once otherwise)";
    }
}

}  // namespace nrvtool
