// The SNMP agent's trap sender on the wire: SNMPv1 traps, SNMPv2c traps and informs, decoded by
// snmptrapd on loopback with the agent's MIB.
#include "peers/snmp/trap_sender.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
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

// A resolver that knows some names at once and keeps every other waiting until it is let go, as
// a name server that does not answer does.
class SilentNameServer : public snmpagent::HostLookup {
public:
    explicit SilentNameServer(std::map<std::string, std::string> known)
        : known_(std::move(known)) {}
    std::string AddressOf(const std::string& host) override {
        auto it = known_.find(host);
        if (it != known_.end()) return it->second;
        std::unique_lock hold(lock_);
        asked_.push_back(host);
        released_.wait(hold, [&] { return free_; });
        return "127.0.0.1";  // too late to be used
    }
    void Release() {
        std::lock_guard hold(lock_);
        free_ = true;
        released_.notify_all();
    }
    std::vector<std::string> Asked() {
        std::lock_guard hold(lock_);
        return asked_;
    }

private:
    const std::map<std::string, std::string> known_;
    std::mutex lock_;
    std::condition_variable released_;
    bool free_ = false;
    std::vector<std::string> asked_;
};

// Hosts are looked up together and waited for no longer than the limit: one whose name server
// does not answer gets no address and is named late, once however often it is listed; an
// address needs no lookup.
TEST(HostLookup, AHostWhoseLookupDoesNotEndInTimeIsLate) {
    auto server = std::make_shared<SilentNameServer>(
        std::map<std::string, std::string>{{"fast.example", "127.0.0.5"}, {"none.example", ""}});
    snmpagent::ResolvedHosts resolved;
    const std::vector<std::string> hosts = {"slow.example", "10.1.2.3",     "fast.example",
                                            "slow.example", "none.example", "later.example"};
    EXPECT_LT(TimeOf([&] {
                  resolved = snmpagent::ResolveHosts(server, hosts, std::chrono::milliseconds(100));
              }),
              std::chrono::seconds(2));
    server->Release();
    EXPECT_EQ(resolved.addresses,
              (std::vector<std::string>{"", "10.1.2.3", "127.0.0.5", "", "", ""}));
    EXPECT_EQ(resolved.late, (std::vector<std::string>{"slow.example", "later.example"}));
    auto asked = server->Asked();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"later.example", "slow.example"}));
}

// A trap goes to the destinations whose hosts were found in time, without waiting past the
// limit for the others, which the sender is told of.
TEST_F(TrapSender, ADestinationWhoseNameDoesNotResolveInTimeDelaysNoOther) {
    auto server = std::make_shared<SilentNameServer>(
        std::map<std::string, std::string>{{"receiver.example", "127.0.0.1"}});
    std::vector<std::string> late;
    snmpagent::HostResolution resolution{server, std::chrono::milliseconds(100),
                                         [&](const std::string& host) { late.push_back(host); }};
    const std::atomic<bool> never{false};
    for (TrapVersion version : {TrapVersion::V1, TrapVersion::Inform}) {
        SCOPED_TRACE(static_cast<int>(version));
        late.clear();
        int sent = 0;
        EXPECT_LT(TimeOf([&] {
                      sent = snmpagent::SendTrapToAll(
                          BatteryTrap(),
                          {{"public", "slow.example"}, {"public", "receiver.example"}},
                          receiver_->Port(), version, never, resolution);
                  }),
                  std::chrono::seconds(2));
        EXPECT_EQ(sent, 1);
        EXPECT_EQ(late, std::vector<std::string>{"slow.example"});
        ASSERT_TRUE(receiver_->NextTrap());
    }
    server->Release();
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
