// The SNMP agent's trap sender on the wire: SNMPv1 traps, SNMPv2c traps and informs, decoded by
// snmptrapd on loopback with the agent's MIB.
#include "peers/snmp/trap_sender.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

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

template <typename Call>
std::chrono::milliseconds TimeOf(Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

// Receivers that take every inform and answer none, at 127.0.0.2 .. 127.0.0.31 on one port.
class SilentReceivers {
public:
    explicit SilentReceivers(std::uint16_t port) {
        for (int i = 2; i < 32; ++i) {
            const std::string host = "127.0.0." + std::to_string(i);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            inet_pton(AF_INET, host.c_str(), &a.sin_addr);
            const int s = socket(AF_INET, SOCK_DGRAM, 0);
            if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                throw std::runtime_error("cannot bind " + host);
            sockets_.push_back(s);
            destinations.push_back({"public", host});
        }
    }
    ~SilentReceivers() {
        for (int s : sockets_) close(s);
    }
    // Waits until the first of them has been sent something.
    void AwaitFirst() const {
        pollfd p{sockets_[0], POLLIN, 0};
        poll(&p, 1, 10000);
    }
    std::vector<snmpagent::TrapDestination> destinations;

private:
    std::vector<int> sockets_;
};

// Destinations that never answer an inform are waited for together: 30 of them cost one wait
// and its retry (about 2 s) in all, not 30 (before, 60 s), and the one that answers, listed
// after them, gets its inform as well.
TEST_F(TrapSender, InformsToManyDeadDestinationsAreWaitedForTogether) {
    SilentReceivers silent(receiver_->Port());
    auto destinations = silent.destinations;
    destinations.push_back({"public", "127.0.0.1"});
    const std::atomic<bool> never{false};
    int answered = 0;
    EXPECT_LT(TimeOf([&] {
                  answered = snmpagent::SendTrapToAll(
                      BatteryTrap(), destinations, receiver_->Port(), TrapVersion::Inform, never);
              }),
              std::chrono::seconds(6));
    EXPECT_EQ(answered, 1);
    auto trap = receiver_->NextTrap();
    ASSERT_TRUE(trap);
    EXPECT_EQ(trap->rfind("TRAP INFORM", 0), 0u) << *trap;
}

// A stop ends the sending within a tenth of a second, whatever is still awaited.
TEST_F(TrapSender, AStopEndsTheInformsAwaitedAtOnce) {
    SilentReceivers silent(receiver_->Port());
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::thread sending([&] {
        snmpagent::SendTrapToAll(BatteryTrap(), silent.destinations, receiver_->Port(),
                                 TrapVersion::Inform, stop);
        ended = true;
    });
    silent.AwaitFirst();
    EXPECT_FALSE(ended) << "the informs were not waited for";
    stop = true;
    EXPECT_LT(TimeOf([&] { sending.join(); }), std::chrono::milliseconds(500));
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

// The traps' MIB is a module of SMIv2 that libsmi's checker finds no error in (style notes
// aside), with the base module beside it.
TEST(TrapMib, IsCleanSmiv2) {
    const std::string dir = std::string(NRV_SOURCE_DIR) + "/peers/snmp";
    if (!std::filesystem::exists("/usr/bin/smilint")) GTEST_SKIP() << "no smilint (./nrv deps)";
    auto r = nrvtest::RunProgram({"/usr/bin/env", "SMIPATH=" + dir, "/usr/bin/smilint", "-l", "3",
                                  "-s", dir + "/NORVEL-ALERT-MIB.txt"});
    EXPECT_EQ(r.out + r.err, "");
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
