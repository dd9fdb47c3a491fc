#include "platform/shell32/machine_address.h"

#include "platform/base/case_fold.h"
#include "platform/include/nrv/extensions.h"
#include "platform/machine/machine.h"

namespace nrv {
namespace {

constexpr std::size_t kMaxAddress = 2048;

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && FoldCase(s.substr(0, prefix.size())) == FoldCase(prefix);
}

bool NamesThisMachine(const std::string& host) {
    const std::string folded = FoldCase(host);
    return folded == FoldCase("localhost") || folded == "127.0.0.1" ||
           folded == FoldCase(Machine::Current().Settings().computerName);
}

}  // namespace

bool IsWebAddress(const std::string& file) {
    if (file.size() > kMaxAddress) return false;
    if (!StartsWithNoCase(file, "http://") && !StartsWithNoCase(file, "https://")) return false;
    for (unsigned char c : file)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

std::string HostAddress(const std::string& address) {
    const std::size_t hostAt = address.find("://") + 3;
    const std::size_t pathAt = address.find('/', hostAt);
    const std::string authority = address.substr(hostAt, pathAt - hostAt);
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos) return address;
    if (authority.substr(colon + 1) != std::to_string(kWebAgentPort)) return address;
    if (!NamesThisMachine(authority.substr(0, colon))) return address;
    const int port = MachineWebAgentPort();
    if (port == 0) return address;
    const std::string rest = pathAt == std::string::npos ? "" : address.substr(pathAt);
    return address.substr(0, hostAt) + "127.0.0.1:" + std::to_string(port) + rest;
}

}  // namespace nrv
