#include "peers/hwlinux/reader/record_text.h"

#include "platform/include/nrv/extensions.h"

namespace nrv::hwlinux {

std::string RecordText(const std::string& utf8, hwsim::layout::TextField field) {
    std::string text = Utf8ToCp1252(utf8);
    if (text.size() > field.MaxBytes()) text.resize(field.MaxBytes());
    return text;
}

}  // namespace nrv::hwlinux
