// The system's own icons: IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace nrv {

// Rows of palette letters (resource_script.h), by icon number.
const std::map<int, std::vector<std::string>>& SystemIconPixels();

}  // namespace nrv
