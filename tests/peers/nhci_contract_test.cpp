// How the library treats calls that break the calling contract, and a machine without a
// usable description: a failure code, and nothing written.
#include <gtest/gtest.h>

#include "tests/peers/nhci_client.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::Ask;
using nrvtest::GuardedBytes;
using nrvtest::NhciLibrary;

struct TableRow {
    DWORD cls, function, size, inputBytes;
};
// The contract's table: class, function, output size and input size.
const TableRow kTable[] = {
    {0x00, 0x00, 233, 4}, {0x00, 0x8B, 1, 4},   {0x05, 0x00, 118, 4}, {0x06, 0x00, 232, 1},
    {0x06, 0x04, 1, 1},   {0x0E, 0x00, 129, 0}, {0x0E, 0x1B, 17, 0},  {0x13, 0x00, 4, 0},
    {0x14, 0x00, 480, 1}, {0x15, 0x72, 1, 1},   {0x1B, 0x00, 7, 0},   {0x1E, 0x00, 121, 4},
    {0x1E, 0x6F, 4, 4},   {0x1F, 0x00, 81, 4},  {0x23, 0x00, 147, 4}, {0x23, 0x8F, 1, 4},
    {0x2A, 0x00, 376, 4}, {0x2A, 0x16E, 2, 4},  {0x2A, 0x175, 1, 4},
};

constexpr DWORD kUnknownRequest = 2, kWrongOutputSize = 3, kMissingBuffer = 4, kReservedNotZero = 5,
                kNoDescription = 6;

class NhciContract : public ::testing::Test {
protected:
    void SetUp() override {
        // Every kind of item exists at index and address 0, so a request that answered at all
        // would write.
        nrvtest::WriteDescription(machine_.Root(), nrvtest::ExampleText("demo"));
    }
    nrvtest::TestMachine machine_;
};

TEST_F(NhciContract, EveryRequestAnswersAtItemZeroWithItsExactSizes) {
    for (const auto& row : kTable) {
        SCOPED_TRACE(row.cls * 0x1000 + row.function);
        // Inputs exactly as long as the request reads; a read past them crashes.
        auto a = Ask(row.cls, row.function, row.size, std::vector<std::uint8_t>(row.inputBytes, 0));
        EXPECT_EQ(a.result, 0u);
    }
}

TEST_F(NhciContract, AnotherOutputSizeFailsAndWritesNothing) {
    for (const auto& row : kTable) {
        for (DWORD size : {row.size - 1, row.size + 1, DWORD{0}}) {
            SCOPED_TRACE(std::to_string(row.cls) + "/" + std::to_string(row.function) + " size " +
                         std::to_string(size));
            auto a = Ask(row.cls, row.function, size, std::vector<std::uint8_t>(row.inputBytes, 0),
                         0xEE);
            EXPECT_EQ(a.result, kWrongOutputSize);
            EXPECT_EQ(a.out, std::vector<std::uint8_t>(size, 0xEE));
        }
    }
}

TEST_F(NhciContract, BrokenCallsFailWithTheirCodes) {
    const auto& lib = NhciLibrary::Get();
    GuardedBytes out(118, 0xEE), in(4, 0);
    EXPECT_EQ(lib.request(0, 0x05, 0x01, 118, in.data(), out.data()), kUnknownRequest);
    EXPECT_EQ(lib.request(0, 0x99, 0x00, 118, in.data(), out.data()), kUnknownRequest);
    EXPECT_EQ(lib.request(1, 0x05, 0x00, 118, in.data(), out.data()), kReservedNotZero);
    EXPECT_EQ(lib.request(0, 0x05, 0x00, 118, nullptr, out.data()), kMissingBuffer);
    EXPECT_EQ(lib.request(0, 0x05, 0x00, 118, in.data(), nullptr), kMissingBuffer);
    EXPECT_EQ(out.Bytes(), std::vector<std::uint8_t>(118, 0xEE));
    EXPECT_EQ(lib.getVersion(nullptr), kMissingBuffer);
    // Requests without input never look at the pointer, null or not.
    GuardedBytes temperature(4, 0xEE);
    EXPECT_EQ(lib.request(0, 0x13, 0x00, 4, nullptr, temperature.data()), 0u);
}

TEST_F(NhciContract, WithoutADescriptionEveryRequestFails) {
    std::filesystem::remove(nrvtest::DescriptionFile(machine_.Root()));
    for (const auto& row : kTable) {
        auto a = Ask(row.cls, row.function, row.size, std::vector<std::uint8_t>(row.inputBytes, 0),
                     0xEE);
        EXPECT_EQ(a.result, kNoDescription);
        EXPECT_EQ(a.out, std::vector<std::uint8_t>(row.size, 0xEE));
    }
    DWORD version = 7;
    EXPECT_EQ(NhciLibrary::Get().getVersion(&version), kNoDescription);
    EXPECT_EQ(version, 7u);
    // The description coming back is seen by the next request.
    nrvtest::WriteDescription(machine_.Root(), nrvtest::ExampleText("demo"));
    EXPECT_EQ(Ask(0x13, 0x00, 4, {}).result, 0u);
}

}  // namespace
