// The agent's alerts as SNMP traps on the wire: the machine's SNMP agent forwards what the
// agent's extension is told to every trap destination under its community, at the machine's
// trap port, and snmptrapd on loopback decodes them with the agent's MIB. A destination where
// nobody listens costs the agent nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/include/wintypes.h"
#include "tests/support/linux_fixture.h"
#include "tests/support/payload_library.h"
#include "tests/support/running_agent.h"
#include "tests/support/trap_receiver.h"

namespace {

using nrvtest::kAgentPatience;

const std::string kTraps =
    "HKLM\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\"
    "TrapConfiguration";

const std::string kStandIn = "HKLM\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\StandIn";

std::string WhyNotRunnable() {
    if (!std::filesystem::exists(std::filesystem::path(NRV_PAYLOAD_DIR) / "NRVALERT.EXE"))
        return "the agent program NRVALERT.EXE is not built";
    return nrvtest::WhyNoTrapReceiver();
}

// A desktop fixture whose SNMP agent has the extension and sends to `destinations`, each
// {community, host}; booted, so the SNMP service runs.
class TrapMachine {
public:
    TrapMachine(std::uint16_t port, const std::vector<std::pair<std::string, std::string>>& to,
                const std::string& version, bool silentNameServer = false)
        : fixture_("desktop", {"--snmp-extension", "--trap-port", std::to_string(port),
                               "--trap-version", version}) {
        const auto& m = fixture_.Machine();
        if (silentNameServer)
            Check(m.Tool({"reg", "add", kStandIn, "/v", "SilentNameServer", "/t", "REG_DWORD", "/d",
                          "1", "/f"}));
        int n = 0;
        for (const auto& [community, host] : to)
            Check(m.Tool({"reg", "add", kTraps + "\\" + community, "/v", std::to_string(++n), "/t",
                          "REG_SZ", "/d", host}));
        Check(m.Tool({"boot"}));
        if (!nrvtest::WaitUntil(
                [&] {
                    return m.Tool({"sc", "query", "SNMP"}).out.find("RUNNING") != std::string::npos;
                },
                kAgentPatience))
            throw std::runtime_error("the SNMP service did not start");
    }
    const nrvtest::TestMachine& Machine() const { return fixture_.Machine(); }
    const nrvtest::LinuxFixtureCopy& Tree() const { return fixture_.Tree(); }

private:
    static void Check(const nrvtest::CommandResult& r) {
        if (r.exitCode != 0) throw std::runtime_error(r.err);
    }
    nrvtest::LinuxFixtureMachine fixture_;
};

class SnmpTraps : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = WhyNotRunnable();
        if (!why.empty()) GTEST_SKIP() << why;
        receiver_.emplace();
    }
    std::optional<nrvtest::TrapReceiver> receiver_;
};

TEST_F(SnmpTraps, ADriveFailureAndTheTestTrapAsVersionOneTraps) {
    TrapMachine machine(receiver_->Port(), {{"public", "127.0.0.1"}}, "v1");
    const auto& m = machine.Machine();
    nrvtest::RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    ASSERT_EQ(m.Tool({"clock", "advance", "180"}).exitCode, 0);  // the first drive poll
    auto trap = receiver_->NextTrap();
    ASSERT_TRUE(trap) << agent.Err();
    EXPECT_EQ(*trap,
              "TRAP TRAP, SNMP v1, community public|NORVEL-ALERT-MIB::nrvAlertMIB|6|"
              "NORVEL-ALERT-MIB::nrvDriveFailurePredicted|"
              // drive 1, on E: (the desktop's mount table)
              "NORVEL-ALERT-MIB::nrvAlertValue.0 = Gauge32: 67108880\t"
              "NORVEL-ALERT-MIB::nrvAlertText.0 = \"\"");

    // The other drive starts failing too: its report changes, seen at the next drive poll.
    std::string report = nrvtest::ReadLinuxFixtureFile("desktop", "smartctl/sda.json");
    const std::string passed = "\"passed\": true";
    report.replace(report.find(passed), passed.size(), "\"passed\": false");
    machine.Tree().Write("smartctl/sda.json", report);
    ASSERT_EQ(m.Tool({"clock", "advance", "7200"}).exitCode, 0);
    trap = receiver_->NextTrap();
    ASSERT_TRUE(trap) << agent.Err();
    EXPECT_NE(
        // drive 0, on C: and D:
        trap->find("nrvDriveFailurePredicted|NORVEL-ALERT-MIB::nrvAlertValue.0 = Gauge32: 12\t"),
        std::string::npos)
        << *trap;

    // The settings console's test trap goes through the same extension.
    nrvtest::PayloadLibrary extension("NRVAGENT.DLL");
    auto testTrap = extension.Export<BOOL (*)(LPCSTR)>("NrvGenericTrap");
    ASSERT_TRUE(testTrap("This is a test trap."));
    trap = receiver_->NextTrap();
    ASSERT_TRUE(trap);
    EXPECT_EQ(*trap,
              "TRAP TRAP, SNMP v1, community public|NORVEL-ALERT-MIB::nrvAlertMIB|6|"
              "NORVEL-ALERT-MIB::nrvTestTrap|NORVEL-ALERT-MIB::nrvAlertValue.0 = Gauge32: 0\t"
              "NORVEL-ALERT-MIB::nrvAlertText.0 = STRING: \"This is a test trap.\"");
}

// A destination whose name the name server never answers costs a trap the lookup's limit and
// no more: the destination after it gets the trap, and the System log names the one left out.
TEST_F(SnmpTraps, ADestinationWhoseNameIsNeverAnsweredIsNamedInTheLogAndDelaysNoOther) {
    TrapMachine machine(receiver_->Port(), {{"lost", "names.example"}, {"public", "127.0.0.1"}},
                        "v1", true);
    const auto& m = machine.Machine();
    nrvtest::PayloadLibrary extension("NRVAGENT.DLL");
    auto testTrap = extension.Export<BOOL (*)(LPCSTR)>("NrvGenericTrap");
    ASSERT_TRUE(testTrap("This is a test trap."));
    auto trap = receiver_->NextTrap();
    ASSERT_TRUE(trap);
    EXPECT_NE(trap->find("community public|"), std::string::npos) << *trap;
    std::vector<std::string> late;
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            late.clear();
            for (const auto& e :
                 nrvtest::JsonLines(m.Tool({"events", "--source", "SNMP", "--json"}).out))
                if (e.value("code", 0) == 1002) late.push_back(e.value("message", ""));
            return !late.empty();
        },
        kAgentPatience));
    EXPECT_EQ(late, std::vector<std::string>{
                        "O nome do destino de interceptação names.example não foi resolvido em 2 "
                        "segundos; a interceptação não foi enviada a ele."});
}

TEST_F(SnmpTraps, InformsReachTheirReceiverPastADestinationWhereNobodyListens) {
    // 127.0.0.2 is loopback too, but the receiver listens on 127.0.0.1 only: the inform there
    // waits out its answer in the SNMP agent, never in the alert agent.
    TrapMachine machine(receiver_->Port(), {{"nobody", "127.0.0.2"}, {"public", "localhost"}},
                        "inform");
    const auto& m = machine.Machine();
    nrvtest::RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    ASSERT_EQ(m.Tool({"clock", "advance", "180"}).exitCode, 0);
    // The agent's own channels do not wait for the traps.
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            auto notices = nrvtest::JsonLines(m.Tool({"notices", "--json"}).out);
            return !nrvtest::Matching(notices, {{"channel", "dmi"}, {"type", 1}}).empty();
        },
        kAgentPatience));
    auto trap = receiver_->NextTrap();
    ASSERT_TRUE(trap) << agent.Err();
    EXPECT_EQ(trap->rfind("TRAP INFORM, SNMP v2c, community public|", 0), 0u) << *trap;
    EXPECT_NE(trap->find("OID: NORVEL-ALERT-MIB::nrvDriveFailurePredicted"), std::string::npos)
        << *trap;
}

}  // namespace
