// Texts from the machine's files as the records hold them: Windows-1252, cut to the field's room.
#pragma once

#include <string>

#include "peers/hwsim/model/record_layout.h"

namespace nrv::hwlinux {

// UTF-8 (or plain ASCII) from a kernel attribute or smartctl; characters that Windows-1252 has
// no form for become '?'. Cut to the field's most bytes.
std::string RecordText(const std::string& utf8, hwsim::layout::TextField field);

}  // namespace nrv::hwlinux
