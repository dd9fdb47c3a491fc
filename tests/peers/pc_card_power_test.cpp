// NRVPCCRD.DLL called as the alert dialog calls it: powering a slot down changes the machine's
// hardware description, and the hardware interface library then finds the card powered off.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/peers/nhci_client.h"
#include "tests/support/hardware_description.h"
#include "tests/support/payload_library.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;
using nrvtest::Ask;
using nrvtest::Index32;

using PowerProc = DWORD(WINAPI*)(BYTE, DWORD);

constexpr DWORD kPowerOn = 1, kPowerOff = 2;
constexpr DWORD kCardRecord = 0x00, kThermal = 0x175, kPcCardClass = 0x2A;

PowerProc PowerFunction() {
    static const nrvtest::PayloadLibrary library("NRVPCCRD.DLL");
    return library.Export<PowerProc>("PCCardSetPowerState");
}

class PcCardPower : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(PowerFunction(), nullptr);
        nrvtest::WriteDescription(machine_.Root(), nrvtest::ExampleText("portable"));
    }
    json Slot(int slot) const {
        return json::parse(nrvtest::ReadFileText(nrvtest::DescriptionFile(machine_.Root())))
            .at("pcCardSlots")
            .at(slot);
    }
    nrvtest::TestMachine machine_;
};

TEST_F(PcCardPower, PoweringDownMakesTheCardAnswerAsPoweredOff) {
    ASSERT_EQ(Ask(kPcCardClass, kCardRecord, 376, Index32(0)).result, 0u);
    EXPECT_EQ(PowerFunction()(0, kPowerOff), 0u);
    EXPECT_EQ(Slot(0).at("power"), "off");
    // The slot's sensor still reports; the card itself no longer answers.
    auto thermal = Ask(kPcCardClass, kThermal, 1, Index32(0), 0xCC);
    EXPECT_EQ(thermal.result, 10u);
    EXPECT_EQ(thermal.out[0], 2u);
    auto record = Ask(kPcCardClass, kCardRecord, 376, Index32(0), 0xCC);
    EXPECT_EQ(record.result, 10u);
    EXPECT_EQ(record.out, std::vector<std::uint8_t>(376, 0xCC)) << "record written";
    // Twice is fine: the card is off either way.
    EXPECT_EQ(PowerFunction()(0, kPowerOff), 0u);
    EXPECT_EQ(PowerFunction()(0, kPowerOn), 0u);
    EXPECT_EQ(Slot(0).at("power"), "on");
    EXPECT_EQ(Ask(kPcCardClass, kCardRecord, 376, Index32(0)).result, 0u);
}

TEST_F(PcCardPower, RefusedCallsLeaveTheDescriptionAsItWas) {
    const std::string before = nrvtest::ReadFileText(nrvtest::DescriptionFile(machine_.Root()));
    struct Case {
        const char* what;
        BYTE slot;
        DWORD state;
        DWORD result;
    };
    const Case cases[] = {{"no such slot", 7, kPowerOff, 1},
                          {"unknown power state", 0, 3, 87},
                          {"power state 0", 0, 0, 87}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PowerFunction()(c.slot, c.state), c.result);
        EXPECT_EQ(nrvtest::ReadFileText(nrvtest::DescriptionFile(machine_.Root())), before);
    }
}

TEST_F(PcCardPower, InjectedFailureKeepsTheCardPowered) {
    ASSERT_EQ(machine_.Tool({"hw", "set", "pcCardSlots/0/powerResult", "31"}).exitCode, 0);
    EXPECT_EQ(PowerFunction()(0, kPowerOff), 31u);
    EXPECT_FALSE(Slot(0).contains("power"));
    EXPECT_EQ(Ask(kPcCardClass, kCardRecord, 376, Index32(0)).result, 0u);
    // Slot 1 is not affected by slot 0's failure.
    EXPECT_EQ(PowerFunction()(1, kPowerOff), 0u);
}

TEST_F(PcCardPower, InvalidDescriptionFailsTheCall) {
    nrvtest::WriteDescription(machine_.Root(), "{ \"pcCardSlots\": [ { \"power\": \"dim\" } ] }");
    EXPECT_EQ(PowerFunction()(0, kPowerOff), 6u);
}

TEST_F(PcCardPower, DescriptionNamesThePowerStates) {
    auto r = machine_.Tool({"hw", "set", "pcCardSlots/0/power", "dim"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("/pcCardSlots/0/power"), std::string::npos) << r.err;
    EXPECT_EQ(machine_.Tool({"hw", "set", "pcCardSlots/0/power", "off"}).exitCode, 0);
    EXPECT_EQ(Ask(kPcCardClass, kCardRecord, 376, Index32(0)).result, 10u);
}

}  // namespace
