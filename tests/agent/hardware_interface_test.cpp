#include <gtest/gtest.h>

#include <array>

#include "agent/monitor/hardware_fields.h"
#include "agent/monitor/hardware_interface.h"
#include "tests/agent/fake_hardware_interface.h"

namespace {

TEST(HardwareInterface, WithoutALibraryEveryRequestFindsNothingAndWritesNothing) {
    ASSERT_FALSE(IsHardwareInterfaceLoaded());
    std::array<BYTE, 4> out{9, 9, 9, 9};
    DWORD index = 0;
    EXPECT_EQ(HardwareRequest(0x05, 0x00, 4, &index, out.data()), 1u);
    EXPECT_EQ(out, (std::array<BYTE, 4>{9, 9, 9, 9}));
    DWORD version = 7;
    EXPECT_EQ(HardwareGetVersion(&version), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(version, 7u);
}

TEST(HardwareInterface, RequestsReachTheInstalledLibraryUntilItIsRemoved) {
    {
        nrvtest::FakeHardwareInterface fake;
        EXPECT_TRUE(IsHardwareInterfaceLoaded());
        fake.AnswerVersion(0, 0x40024);
        fake.Answer(0x2A, 0x175, {3, 0, 0, 0}, 10, {4});
        DWORD version = 0;
        EXPECT_EQ(HardwareGetVersion(&version), 0u);
        EXPECT_EQ(version, 0x40024u);

        std::array<BYTE, 1> out{};
        DWORD slot = 3;
        EXPECT_EQ(HardwareRequest(0x2A, 0x175, 1, &slot, out.data()), 10u);
        EXPECT_EQ(out[0], 4);
        ASSERT_EQ(fake.Calls().size(), 1u);
        const auto& call = fake.Calls()[0];
        EXPECT_EQ(call.reserved, 0u);
        EXPECT_EQ(call.requestClass, 0x2Au);
        EXPECT_EQ(call.function, 0x175u);
        EXPECT_EQ(call.outputSize, 1u);
        EXPECT_TRUE(call.hadInput);
    }
    EXPECT_FALSE(IsHardwareInterfaceLoaded());
    std::array<BYTE, 1> out{};
    EXPECT_EQ(HardwareRequest(0x2A, 0x175, 1, nullptr, out.data()), 1u);
}

TEST(HardwareFields, NumbersAreLittleEndianAndUnaligned) {
    std::array<BYTE, 8> buffer{0x11, 0xEF, 0xCD, 0xAB, 0x89, 0x77, 0x66, 0x55};
    EXPECT_EQ(ReadDwordAt<1>(buffer), 0x89ABCDEFu);
    EXPECT_EQ(ReadWordAt<3>(buffer), 0x89ABu);
    EXPECT_EQ(ReadByteAt<4>(buffer), 0x89u);
}

TEST(HardwareFields, TrimmingRemovesOnlyTrailingAsciiWhiteSpace) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"ABC", "ABC"},
        {"ABC \t\n\v\f\r", "ABC"},
        {" \t A B ", " \t A B"},
        {"   ", ""},
        {"Jos\xe9\xa0", "Jos\xe9\xa0"},  // no-break space and letters of Windows-1252 stay
        {"X\x85", "X\x85"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimTrailingWhitespace(c.in), c.out) << c.in;
}

}  // namespace
