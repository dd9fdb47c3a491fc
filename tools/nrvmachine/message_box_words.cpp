#include "tools/nrvmachine/message_box_words.h"

namespace nrvtool {

std::string MessageBoxModeWords(nrv::MessageBoxMode mode) {
    return mode == nrv::MessageBoxMode::Wait
               ? "wait (kept open until someone answers them)"
               : "answer (shown, recorded and answered with their default button at once)";
}

}  // namespace nrvtool
