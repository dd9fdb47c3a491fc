#include "tools/nrvmachine/notice_format.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "tools/nrvmachine/alert_words.h"

namespace nrvtool {
namespace {

struct BrokenDownTime {
    int year;
    unsigned month, day, hour, minute, second, millisecond;
};

BrokenDownTime BreakDown(std::int64_t micros) {
    using namespace std::chrono;
    sys_time<microseconds> t{microseconds(micros)};
    auto day = floor<days>(t);
    year_month_day ymd{day};
    auto ms = duration_cast<milliseconds>(t - day).count();
    return {static_cast<int>(ymd.year()),
            static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day()),
            static_cast<unsigned>(ms / 3'600'000),
            static_cast<unsigned>(ms / 60'000 % 60),
            static_cast<unsigned>(ms / 1000 % 60),
            static_cast<unsigned>(ms % 1000)};
}

std::string TimeOfDayText(std::int64_t micros) {
    BrokenDownTime t = BreakDown(micros);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%03u", t.hour, t.minute, t.second,
                  t.millisecond);
    return buf;
}

std::string Hex(std::uint64_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(value));
    return buf;
}

// Quoted and escaped as JSON does, so a text with line breaks stays on its line.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TypeWords(std::uint32_t type) {
    return "type " + std::to_string(type) + " (" + AlertTypeMeaning(type) + ")";
}

}  // namespace

std::string IsoTimeText(std::int64_t micros) {
    BrokenDownTime t = BreakDown(micros);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return buf;
}

std::string NoticeWords(const nrvpeer::Notice& notice) {
    std::string line = std::to_string(notice.record) + "  " + TimeOfDayText(notice.timeMicros);
    switch (notice.channel) {
        case nrvpeer::NoticeChannel::Snmp:
            // A value that is the address of a text (the memory change's summary) shows as the
            // text it pointed to when it was recorded; --json keeps the word itself.
            line += "  SNMP  " + TypeWords(notice.type) + "  value " +
                    (notice.text ? Quoted(*notice.text) : Hex(notice.value));
            return line;
        case nrvpeer::NoticeChannel::SnmpTest:
            line += "  SNMP  test trap";
            break;
        case nrvpeer::NoticeChannel::Dmi: {
            line += "  DMI   " + TypeWords(notice.type) + "  argument " + Hex(notice.value);
            std::string decoded =
                DmiArgumentWords(notice.type, static_cast<std::uint32_t>(notice.value));
            if (!decoded.empty()) line += " (" + decoded + ")";
            break;
        }
        case nrvpeer::NoticeChannel::Help:
            line += "  HELP  command " + std::to_string(notice.type) + "  data " +
                    std::to_string(notice.value);
            break;
    }
    if (notice.text) line += "  text " + Quoted(*notice.text);
    return line;
}

std::string NoticeJson(const nrvpeer::Notice& notice) {
    nlohmann::ordered_json j;
    j["record"] = notice.record;
    j["time"] = IsoTimeText(notice.timeMicros);
    j["timeMicros"] = notice.timeMicros;
    j["channel"] = nrvpeer::NoticeChannelName(notice.channel);
    switch (notice.channel) {
        case nrvpeer::NoticeChannel::Snmp:
            j["type"] = notice.type;
            j["value"] = notice.value;
            break;
        case nrvpeer::NoticeChannel::SnmpTest:
            break;
        case nrvpeer::NoticeChannel::Dmi:
            j["type"] = notice.type;
            j["argument"] = notice.value;
            break;
        case nrvpeer::NoticeChannel::Help:
            j["command"] = notice.type;
            j["data"] = notice.value;
            break;
    }
    if (notice.text) j["text"] = *notice.text;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace nrvtool
