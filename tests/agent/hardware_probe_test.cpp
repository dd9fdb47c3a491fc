#include <gtest/gtest.h>

#include "agent/monitor/hardware_probe.h"
#include "platform/include/machine_time.h"
#include "platform/include/nrv/extensions.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::FakeHardwareInterface;

std::vector<BYTE> Index(DWORD i) {
    return {static_cast<BYTE>(i), 0, 0, 0};
}

std::vector<BYTE> IdeRecord(DWORD presence, DWORD monitoring, BYTE byte117) {
    std::vector<BYTE> r(118, 0);
    nrvtest::PutDword(r, 0, presence);
    nrvtest::PutDword(r, 25, monitoring);
    r[117] = byte117;
    return r;
}

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override { CHardwareProbe::ResetCache(); }
    FakeHardwareInterface hw;
    CHardwareProbe probe;
};

TEST_F(ProbeTest, IdeDrivesCountUpToIndexEightAndNeedBothWords) {
    hw.Answer(0x05, 0x00, Index(2), 0, IdeRecord(1, 0, 6));                // no failure prediction
    hw.Answer(0x05, 0x00, Index(8), 0, IdeRecord(0x10000, 0x1000000, 0));  // 32-bit words
    EXPECT_TRUE(probe.HasIdeDrives());
    EXPECT_TRUE(probe.HasUltraAtaDrives());  // drive 2 needs only the presence word
}

TEST(Probe, EccEnumerationRules) {
    CHardwareProbe probe;
    struct Case {
        std::vector<std::pair<DWORD, std::pair<DWORD, BYTE>>> items;  // item -> (result, status)
        bool expected;
    } cases[] = {
        {{{0, {1, 0}}}, false},                            // ended at once
        {{{0, {3, 0}}, {1, {0, 2}}}, true},                // a failure, then status 2
        {{{0, {0, 1}}, {1, {0, 1}}, {2, {1, 0}}}, false},  // only status 1, then the end
    };
    for (const auto& c : cases) {
        CHardwareProbe::ResetCache();
        FakeHardwareInterface local;
        // Items nobody answered end the walk like the library's "no such item".
        local.Answer(0x06, 0x04, {}, 1);
        for (const auto& [item, answer] : c.items)
            local.Answer(0x06, 0x04, {static_cast<BYTE>(item)}, answer.first, {answer.second});
        EXPECT_EQ(probe.HasEccMemory() != FALSE, c.expected);
    }
}

TEST_F(ProbeTest, EccWalkThatNeverEndsIsCutOff) {
    hw.Answer(0x06, 0x04, {}, 3);  // every item fails, none ends the walk
    EXPECT_FALSE(probe.HasEccMemory());
    EXPECT_EQ(hw.Calls().size(), kMaxEccItems);
}

TEST_F(ProbeTest, CachedAnswersStayWhileBatteriesAreAskedEveryTime) {
    hw.Answer(0x13, 0x00, {}, 0, {0, 0, 0, 0});
    hw.Answer(0x23, 0x8F, Index(1), 0, {2});
    EXPECT_TRUE(probe.HasTemperatureSensor());
    EXPECT_TRUE(probe.HasBatteries());
    hw.Answer(0x13, 0x00, {}, 1);
    hw.Answer(0x23, 0x8F, Index(1), 1);
    EXPECT_TRUE(CHardwareProbe().HasTemperatureSensor());
    EXPECT_FALSE(CHardwareProbe().HasBatteries());
}

TEST_F(ProbeTest, ScsiMonitorsCpusAndPcCards) {
    hw.Answer(0x15, 0x72, {}, 1);
    hw.Answer(0x15, 0x72, {0}, 0, {2});
    hw.Answer(0x1E, 0x6F, {}, 0, {0, 0, 0, 0});
    hw.Answer(0x1E, 0x6F, {0, 1, 9, 7}, 0, {1, 0, 0, 0});
    EXPECT_TRUE(probe.HasScsiDrives());

    std::vector<BYTE> monitor(480, 0);
    nrvtest::PutDword(monitor, 128, 0x20000);
    hw.Answer(0x14, 0x00, {3}, 0, monitor);
    EXPECT_FALSE(probe.HasMonitors());  // present, but no condition reported
    CHardwareProbe::ResetCache();
    monitor[472] = 1;
    hw.Answer(0x14, 0x00, {3}, 0, monitor);
    EXPECT_TRUE(probe.HasMonitors());

    hw.Answer(0x00, 0x8B, Index(0), 0, {1});
    EXPECT_FALSE(probe.HasCpuStatus());
    CHardwareProbe::ResetCache();
    hw.Answer(0x00, 0x8B, Index(3), 0, {3});
    EXPECT_TRUE(probe.HasCpuStatus());

    hw.Answer(0x2A, 0x16E, Index(2), 0, {0, 0});
    EXPECT_FALSE(probe.HasPcCardSlots());
    hw.Answer(0x2A, 0x16E, Index(2), 0, {1, 0});
    EXPECT_TRUE(probe.HasPcCardSlots());
}

TEST_F(ProbeTest, CoverRemovalTimeChecksTheDateOnly) {
    nrvtest::TestMachine m;
    struct Case {
        WORD year;
        BYTE month, day, hour, minute, second;
        DWORD result;
    } cases[] = {
        {1999, 3, 5, 14, 30, 15, 0}, {1999, 13, 5, 0, 0, 0, 7}, {1899, 3, 5, 0, 0, 0, 7},
        {1999, 3, 0, 0, 0, 0, 7},    {1999, 3, 32, 0, 0, 0, 7}, {1999, 3, 5, 25, 61, 61, 0},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> stamp(7, 0);
        nrvtest::PutWord(stamp, 0, c.year);
        stamp[2] = c.month;
        stamp[3] = c.day;
        stamp[4] = c.hour;
        stamp[5] = c.minute;
        stamp[6] = c.second;
        hw.Answer(0x1B, 0x00, {}, 0, stamp);
        DWORD t = 12345;
        EXPECT_EQ(probe.GetHoodRemovedTime(&t), c.result) << c.year << "-" << int(c.month);
        if (c.result == 0 && c.hour < 24) {
            std::tm local = {};
            local.tm_year = c.year - 1900;
            local.tm_mon = c.month - 1;
            local.tm_mday = c.day;
            local.tm_hour = c.hour;
            local.tm_min = c.minute;
            local.tm_sec = c.second;
            EXPECT_EQ(t, static_cast<DWORD>(nrv::MachineMktime(&local)));
            EXPECT_EQ(t, 920644215u);  // 1999-03-05 14:30:15 in the machine's zone (UTC)
        }
        if (c.result == 7) {
            EXPECT_EQ(t, 12345u);
        }
    }
    hw.Answer(0x1B, 0x00, {}, 2);
    DWORD t = 0;
    EXPECT_EQ(probe.GetHoodRemovedTime(&t), 7u);
}

}  // namespace
