#include <gtest/gtest.h>

#include <optional>

#include "agent/alerts/dmi_event_notification.h"

namespace {

TEST(DmiEventArgument, EveryAlertTypeByTheTable) {
    constexpr std::nullopt_t none = std::nullopt;
    struct Case {
        const char* what;
        DWORD type;
        DWORD_PTR locator;
        DWORD_PTR snmpValue;
        DWORD subKind;
        DWORD extra;
        std::optional<DWORD> argument;
    } cases[] = {
        {"IDE drive 3 back to normal", 0, (3u << 26) | 0x4, 0, 1, 0, 0x10003},
        {"SCSI target 3 back to normal", 0, (3u << 26) | 0x4, 0, 2, 0x11, 3},
        {"IDE drive 7, bits 29-31 not read", 1, 0xFC000000 | 0x8, 0, 1, 0, 0x10007},
        {"SCSI LUN 5 target 2: the target alone", 1, ((5u * 8 | 2) << 26), 0, 2, 0, 2},
        {"temperature normal", 2, 0, 0, 0, 0, 0},
        {"temperature critical", 3, 0, 0, 0, 0, 0},
        {"unused code 4", 4, 0, 0, 0, 0, none},
        {"cover removed: the address is not sent", 5, 0x7FFF12345678, 0, 0, 0, 0},
        {"SCSI status 8 at 1/2/3/0", 6, 3u << 26, 0x03020108, 8, 0x11, 0x10298},
        {"SCSI status 2 at 1/2/3/0", 6, 3u << 26, 0x03020102, 2, 0x11, 0x298},
        {"SCSI status at 7/7/7/7", 6, ((7u * 8 | 7) << 26), 0, 5, 0x3F, 0x10FFF},
        {"ECC item 4 back to normal", 7, 4, 4, 0, 0, 4},
        {"ECC module not identified", 8, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF},
        {"monitor normal: the SNMP value", 9, 2 * 65536 + 8, 2, 0, 0, 2},
        {"monitor thermal", 10, 3 * 65536 + 1, 3, 0, 0, 3},
        {"monitor hardware", 11, 65536 + 32, 1, 0, 0, 1},
        {"memory sockets 2 and 3", 12, 0x0C, 0x7FFF00001000, 0, 0, 3},
        {"memory socket 0", 12, 0x01, 0, 0, 0, 1},
        {"memory socket 7", 12, 0x80, 0, 0, 0, 8},
        {"memory socket 8 only", 12, 0x100, 0, 0, 0, 9},
        {"unused code 13", 13, 0, 0, 0, 0, none},
        {"CPU normal", 14, 2, 2, 0, 0, 2},
        {"CPU errors", 15, 3, 3, 0, 0, 3},
        {"Ultra ATA", 16, 1u << 26, 1u << 26, 1, 0, none},
        {"battery normal", 17, 1, 1, 0, 0, none},
        {"battery degraded", 18, 1, 1, 0, 0, 1},
        {"battery charge failure", 19, 2, 2, 0, 0, 2},
        {"battery failed", 20, 3, 3, 0, 0, 3},
        {"PC Card safe", 21, 0, 0, 0, 0, 0},
        {"PC Card warning", 22, 1, 1, 0, 0, 1},
        {"PC Card critical", 23, 3, 3, 0, 0, 3},
        {"code 24", 24, 0, 0, 0, 0, none},
        {"code 0xFFFFFFFF", 0xFFFFFFFF, 0, 0, 0, 0, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DmiEventArgument(c.type, c.locator, c.snmpValue, c.subKind, c.extra), c.argument)
            << c.what;
    }
}

}  // namespace
