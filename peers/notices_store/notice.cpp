#include "peers/notices_store/notice.h"

namespace nrvpeer {
namespace {

constexpr struct {
    NoticeChannel channel;
    const char* name;
} kChannels[] = {
    {NoticeChannel::Snmp, "snmp"},
    {NoticeChannel::SnmpTest, "snmp-test"},
    {NoticeChannel::Dmi, "dmi"},
    {NoticeChannel::Help, "help"},
};

}  // namespace

const char* NoticeChannelName(NoticeChannel channel) {
    for (const auto& c : kChannels)
        if (c.channel == channel) return c.name;
    return "unknown";
}

bool ParseNoticeChannel(const std::string& name, NoticeChannel& channel) {
    for (const auto& c : kChannels) {
        if (name == c.name) {
            channel = c.channel;
            return true;
        }
    }
    return false;
}

}  // namespace nrvpeer
