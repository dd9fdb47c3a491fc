#include "peers/hwsim/model/request_table.h"

#include <cstdio>
#include <cstdlib>

namespace nrv::hwsim {
namespace {

constexpr RequestEntry kRequests[] = {
    {Request::CpuRecord, 0x00, 0x00, 233, InputKind::Index32},
    {Request::CpuStatus, 0x00, 0x8B, 1, InputKind::Index32},
    {Request::IdeRecord, 0x05, 0x00, 118, InputKind::Index32},
    {Request::MemoryRecord, 0x06, 0x00, 232, InputKind::Index8},
    {Request::EccStatus, 0x06, 0x04, 1, InputKind::Index8},
    {Request::SystemRecord, 0x0E, 0x00, 129, InputKind::None},
    {Request::SystemSerial, 0x0E, 0x1B, 17, InputKind::None},
    {Request::Temperature, 0x13, 0x00, 4, InputKind::None},
    {Request::MonitorRecord, 0x14, 0x00, 480, InputKind::Index8},
    {Request::ScsiBusCount, 0x15, 0x72, 1, InputKind::Index8},
    {Request::CoverRemoval, 0x1B, 0x00, 7, InputKind::None},
    {Request::ScsiIdentification, 0x1E, 0x00, 121, InputKind::ScsiAddress},
    {Request::ScsiPresence, 0x1E, 0x6F, 4, InputKind::ScsiAddress},
    {Request::ScsiStatus, 0x1F, 0x00, 81, InputKind::ScsiAddress},
    {Request::BatteryRecord, 0x23, 0x00, 147, InputKind::Index32},
    {Request::BatteryStatus, 0x23, 0x8F, 1, InputKind::Index32},
    {Request::PcCardRecord, 0x2A, 0x00, 376, InputKind::Index32},
    {Request::PcCardSlot, 0x2A, 0x16E, 2, InputKind::Index32},
    {Request::PcCardThermal, 0x2A, 0x175, 1, InputKind::Index32},
};

// EntryOf() indexes the table by the enum.
constexpr bool InEnumOrder() {
    int i = 0;
    for (const auto& r : kRequests)
        if (static_cast<int>(r.id) != i++) return false;
    return true;
}
static_assert(InEnumOrder());

bool ParsePart(const std::string& text, DWORD& value) {
    if (text.empty()) return false;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    if (!*digits || *digits == '-' || *digits == '+' || *digits == ' ') return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(digits, &end, hex ? 16 : 10);
    if (*end != '\0' || v > 0xFFFFFFFFul) return false;
    value = static_cast<DWORD>(v);
    return true;
}

}  // namespace

const RequestEntry& EntryOf(Request id) {
    return kRequests[static_cast<int>(id)];
}

const RequestEntry* FindRequest(DWORD requestClass, DWORD function) {
    for (const auto& r : kRequests)
        if (r.requestClass == requestClass && r.function == function) return &r;
    return nullptr;
}

std::string RequestName(const RequestEntry& req) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%02X/0x%02X", static_cast<unsigned>(req.requestClass),
                  static_cast<unsigned>(req.function));
    return text;
}

const RequestEntry* ParseRequestName(const std::string& text) {
    auto slash = text.find('/');
    if (slash == std::string::npos) return nullptr;
    DWORD cls = 0, function = 0;
    if (!ParsePart(text.substr(0, slash), cls) || !ParsePart(text.substr(slash + 1), function))
        return nullptr;
    return FindRequest(cls, function);
}

}  // namespace nrv::hwsim
