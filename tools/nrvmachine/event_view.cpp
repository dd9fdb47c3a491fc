#include "tools/nrvmachine/event_view.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "tools/nrvmachine/notice_format.h"

namespace nrvtool {
namespace {

// Machine time in the machine's time zone, as "2026-12-22 21:30:05".
std::string LocalTimeText(std::int64_t micros) {
    using namespace std::chrono;
    const int offset = nrv::Machine::Current().Settings().utcOffsetMinutes;
    sys_time<microseconds> t{microseconds(micros) + minutes(offset)};
    auto day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss<seconds> time{floor<seconds>(t - day)};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buf;
}

std::string Hex(const std::vector<BYTE>& bytes, const char* separator) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        out += (i ? separator : "") + std::string(buf);
    }
    return out;
}

}  // namespace

std::string SidText(const std::vector<BYTE>& sid) {
    if (sid.size() < 8) return "";
    unsigned long long authority = 0;
    for (int i = 2; i < 8; ++i) authority = authority << 8 | sid[i];
    std::string text = "S-" + std::to_string(sid[0]) + "-" + std::to_string(authority);
    for (std::size_t at = 8; at + 4 <= sid.size(); at += 4) {
        DWORD part =
            sid[at] | sid[at + 1] << 8 | sid[at + 2] << 16 | static_cast<DWORD>(sid[at + 3]) << 24;
        text += '-';
        text += std::to_string(part);
    }
    return text;
}

std::string EventWords(const nrv::EventLogEntry& entry, const EventView& view) {
    std::string out = std::to_string(entry.record) + "  " + LocalTimeText(entry.timeMicros) + "  " +
                      view.typeWords + "  " + nrv::Cp1252ToUtf8(entry.source) + "  " +
                      nrv::Cp1252ToUtf8(view.category) + "  " +
                      std::to_string(entry.eventId & 0xFFFF) + "\n";
    // Each line of the message indented below the entry, whatever its line breaks.
    std::string message = nrv::Cp1252ToUtf8(view.message);
    std::string line;
    for (std::size_t i = 0; i <= message.size(); ++i) {
        char c = i < message.size() ? message[i] : '\n';
        if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n') {
            out += "    " + line + "\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!entry.userSid.empty()) out += "    User: " + SidText(entry.userSid) + "\n";
    if (!entry.data.empty()) out += "    Data: " + Hex(entry.data, " ") + "\n";
    return out;
}

std::string EventJson(const nrv::EventLogEntry& entry, const EventView& view) {
    nlohmann::ordered_json j;
    j["record"] = entry.record;
    j["time"] = IsoTimeText(entry.timeMicros);
    j["timeMicros"] = entry.timeMicros;
    j["log"] = nrv::Cp1252ToUtf8(entry.log);
    j["source"] = nrv::Cp1252ToUtf8(entry.source);
    j["computer"] = nrv::Cp1252ToUtf8(entry.computer);
    j["type"] = view.typeName;
    j["category"] = nrv::Cp1252ToUtf8(view.category);
    j["categoryNumber"] = entry.category;
    j["eventId"] = entry.eventId;
    j["code"] = entry.eventId & 0xFFFF;
    nlohmann::ordered_json strings = nlohmann::ordered_json::array();
    for (const auto& s : entry.strings) strings.push_back(nrv::Cp1252ToUtf8(s));
    j["strings"] = strings;
    j["message"] = nrv::Cp1252ToUtf8(view.message);
    j["described"] = view.described;
    if (!entry.userSid.empty()) j["user"] = SidText(entry.userSid);
    if (!entry.data.empty()) j["data"] = Hex(entry.data, "");
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace nrvtool
