// The SNMP agent's trap sender on the wire: SNMPv1 traps, SNMPv2c traps and informs, decoded by
// snmptrapd on loopback with the agent's MIB.
#include "peers/snmp/trap_sender.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_machine.h"
#include "tests/support/trap_receiver.h"

namespace {

using snmpagent::SendTrap;
using snmpagent::Trap;
using snmpagent::TrapVersion;

Trap BatteryTrap() {
    Trap t;
    t.enterprise = {1, 3, 6, 1, 4, 1, 32473, 7};
    t.generic = 6;
    t.specific = 18;
    t.timeStamp = 18000;
    t.variables = {{{1, 3, 6, 1, 4, 1, 32473, 7, 1, 1, 0}, false, 1, ""},
                   {{1, 3, 6, 1, 4, 1, 32473, 7, 1, 2, 0}, true, 0, "bateria 2"}};
    return t;
}

class TrapSender : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = nrvtest::WhyNoTrapReceiver();
        if (!why.empty()) GTEST_SKIP() << why;
        receiver_.emplace();
    }
    std::optional<nrvtest::TrapReceiver> receiver_;
};

TEST_F(TrapSender, VersionOneTrapWithEnterpriseSpecificCodeAndVariables) {
    ASSERT_TRUE(
        SendTrap(BatteryTrap(), {"public", "127.0.0.1"}, receiver_->Port(), TrapVersion::V1));
    auto trap = receiver_->NextTrap();
    ASSERT_TRUE(trap);
    EXPECT_EQ(
        *trap,
        "TRAP TRAP, SNMP v1, community public|NORVEL-ALERT-MIB::nrvAlertMIB|6|"
        "NORVEL-ALERT-MIB::nrvBatteryDegraded|NORVEL-ALERT-MIB::nrvAlertValue.0 = Gauge32: 1\t"
        "NORVEL-ALERT-MIB::nrvAlertText.0 = STRING: \"bateria 2\"");
}

TEST_F(TrapSender, VersionTwoTrapsAndInformsNameTheTrapByItsIdentifier) {
    const struct {
        TrapVersion version;
        const char* kind;
    } cases[] = {{TrapVersion::V2c, "TRAP2, SNMP v2c, community monitor"},
                 {TrapVersion::Inform, "INFORM, SNMP v2c, community monitor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(
            SendTrap(BatteryTrap(), {"monitor", "localhost"}, receiver_->Port(), c.version));
        auto trap = receiver_->NextTrap();
        ASSERT_TRUE(trap);
        EXPECT_EQ(trap->rfind(std::string("TRAP ") + c.kind + "|", 0), 0u) << *trap;
        EXPECT_NE(trap->find("Timeticks: (18000)"), std::string::npos) << *trap;
        EXPECT_NE(trap->find("OID: NORVEL-ALERT-MIB::nrvBatteryDegraded"), std::string::npos)
            << *trap;
        EXPECT_NE(trap->find("nrvAlertText.0 = STRING: \"bateria 2\""), std::string::npos) << *trap;
    }
}

TEST_F(TrapSender, NobodyListeningLosesATrapAndFailsAnInformWithinItsWait) {
    const std::uint16_t nobody = nrvtest::FreeUdpPort();
    EXPECT_TRUE(SendTrap(BatteryTrap(), {"public", "127.0.0.1"}, nobody, TrapVersion::V1));
    EXPECT_FALSE(SendTrap(BatteryTrap(), {"public", "127.0.0.1"}, nobody, TrapVersion::Inform));
}

TEST_F(TrapSender, DestinationsThatAreNoHostNamesSendNothing) {
    const char* hosts[] = {"", "tcp:127.0.0.1", "127.0.0.1:9", "unix:/tmp/socket", "-v", "a b"};
    for (const char* host : hosts) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(SendTrap(BatteryTrap(), {"public", host}, receiver_->Port(), TrapVersion::V1));
    }
    // The receiver saw none of them: the next trap it decodes is this one.
    ASSERT_TRUE(SendTrap(BatteryTrap(), {"last", "127.0.0.1"}, receiver_->Port(), TrapVersion::V1));
    auto trap = receiver_->NextTrap();
    ASSERT_TRUE(trap);
    EXPECT_NE(trap->find("community last|"), std::string::npos) << *trap;
}

TEST(TrapVersions, ParseTheirNames) {
    TrapVersion v = TrapVersion::V1;
    EXPECT_TRUE(snmpagent::ParseTrapVersion("inform", v));
    EXPECT_EQ(v, TrapVersion::Inform);
    EXPECT_TRUE(snmpagent::ParseTrapVersion("v2c", v));
    EXPECT_EQ(v, TrapVersion::V2c);
    EXPECT_FALSE(snmpagent::ParseTrapVersion("v3", v));
    EXPECT_EQ(v, TrapVersion::V2c);
}

}  // namespace
