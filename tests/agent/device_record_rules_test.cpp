// Derived values of the device records: drive letters, lost battery capacity, the system serial.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/devices/battery_info.h"
#include "agent/devices/drive_letters.h"
#include "agent/devices/system_serial_number.h"
#include "tests/agent/fake_hardware_interface.h"

namespace {

TEST(DriveLetters, EachMaskBitIsALetterWithAColonAndNoSeparator) {
    const struct {
        DWORD mask;
        const char* text;
    } cases[] = {
        {0, ""},
        {12, "C:D:"},
        {1u << 25, "Z:"},
        {1, "A:"},
        {0xFC000000, ""},  // bits 26-31 are not letters
        {0xFC000005, "A:C:"},
        {0x3FFFFFF, "A:B:C:D:E:F:G:H:I:J:K:L:M:N:O:P:Q:R:S:T:U:V:W:X:Y:Z:"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDriveLetters(c.mask), c.text) << c.mask;
}

TEST(BatteryInfo, LostCapacityIsTheShareOfTheDesignThatIsNoLongerHeld) {
    const struct {
        DWORD design, fullCharge, lostPercent;
    } cases[] = {
        {1000, 800, 20},
        {1000, 1000, 0},
        {1000, 0, 100},
        {3, 2, 33},      // truncated
        {1000, 999, 0},  // 0.1 % truncates to 0
        {0, 0, 0},       // no design capacity: nothing to measure against
        {0, 500, 0},
        {1000, 1200, 0},               // holds more than the design: nothing lost
        {0xFFFFFFFF, 0x7FFFFFFF, 50},  // no overflow for large capacities
        {50000000, 40000000, 20},
    };
    for (const auto& c : cases) {
        nrvtest::FakeHardwareInterface fake;
        std::vector<BYTE> buffer = nrvtest::FilledBuffer(147);
        nrvtest::PutDword(buffer, 84, c.design);
        nrvtest::PutDword(buffer, 102, c.fullCharge);
        fake.Answer(0x23, 0x00, {2, 0, 0, 0}, 0, buffer);
        CBatteryInfo battery;
        ASSERT_TRUE(battery.Query(2));
        EXPECT_EQ(battery.GetIndex(), 2u);
        EXPECT_EQ(battery.GetLostCapacityPercent(), c.lostPercent)
            << c.design << " " << c.fullCharge;
    }
}

TEST(SystemSerialNumber, IsTheTextTheLibraryWroteWhateverItsResult) {
    const struct {
        DWORD result;
        std::string written;  // bytes the library writes
        std::string text;
    } cases[] = {
        {0, std::string("SN-1234 \0zz", 11), "SN-1234 "},  // untrimmed, ends at the zero
        {7, std::string("PART\0", 5), "PART"},             // a failed request still counts
        {7, "", ""},
        {0, std::string(17, 'X'), std::string(17, 'X')},  // unterminated: ends at the buffer
    };
    for (const auto& c : cases) {
        nrvtest::FakeHardwareInterface fake;
        fake.Answer(0x0E, 0x1B, {}, c.result,
                    std::vector<BYTE>(c.written.begin(), c.written.end()));
        EXPECT_EQ(GetSystemSerialNumber(), c.text);
        ASSERT_EQ(fake.Calls().size(), 1u);
        EXPECT_EQ(fake.Calls()[0].outputSize, 17u);
        EXPECT_FALSE(fake.Calls()[0].hadInput);
        EXPECT_TRUE(fake.Calls()[0].outputZeroed);
    }
    EXPECT_EQ(GetSystemSerialNumber(), "");  // no library
}

}  // namespace
