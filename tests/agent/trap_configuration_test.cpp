// The SNMP agent's trap configuration as the settings console reads and writes it: every
// destination of any length in the registry's order, values renamed 0, 1, ... on the rewrite,
// and a rewrite that a kill at any point leaves whole: the old configuration or the new one.
#include "agent/settings/trap_configuration.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/include/registry.h"
#include "tests/agent/registry_values.h"
#include "tests/support/child_process.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

const std::string kTraps = kTrapConfigurationKey;

std::vector<BYTE> Text(const std::string& text) {
    return std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1);
}

void WriteDestination(const std::string& community, const std::string& name,
                      const std::string& host) {
    nrvtest::WriteMachineValue(kTraps + "\\" + community, name, REG_SZ, Text(host));
}

TrapConfiguration Stored() {
    TrapConfiguration configuration;
    EXPECT_TRUE(ReadTrapConfiguration(configuration));
    return configuration;
}

const TrapConfiguration kOld = {{"private", {"10.0.0.9"}}, {"public", {"10.0.0.1", "10.0.0.2"}}};
// In the registry's order (subkeys alphabetically, without regard to case), as it reads back.
const TrapConfiguration kNew = {{"private", {}},
                                {"Public", {"192.168.1.5", "host.example", "10.0.0.2"}},
                                {"zeta", {"10.9.9.9"}}};

void StoreOld() {
    ASSERT_EQ(WriteTrapConfiguration(kOld), 0);
    ASSERT_EQ(Stored(), kOld);
}

TEST(TrapConfiguration, ReadsEveryEntryWholeAndRewritesTheValuesByPosition) {
    nrvtest::TestMachine m;
    const std::string longHost(300, 'h');
    WriteDestination("public", "2", "10.0.0.2");
    WriteDestination("public", "1", longHost);
    nrvtest::WriteMachineValue(kTraps + "\\private", "x", REG_SZ, Text("10.0.0.9"));
    TrapConfiguration configuration = Stored();
    // Subkeys come alphabetically; values in the order they were written.
    EXPECT_EQ(configuration,
              (TrapConfiguration{{"private", {"10.0.0.9"}}, {"public", {"10.0.0.2", longHost}}}));
    ASSERT_EQ(WriteTrapConfiguration(configuration), 0);
    EXPECT_EQ(nrvtest::MachineValueNames(kTraps + "\\public"),
              (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(nrvtest::ReadMachineValue(kTraps + "\\public", "1"),
              (nrvtest::StoredValue{REG_SZ, Text(longHost)}));
    EXPECT_EQ(Stored(), configuration);
}

TEST(TrapConfiguration, AMissingKeyIsCreatedAndAnEmptyCommunityIsKept) {
    nrvtest::TestMachine m;
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(nrvtest::MachineKeyExists(kTraps));
    ASSERT_EQ(WriteTrapConfiguration({{"Public", {}}, {"private", {"10.0.0.9"}}}), 0);
    EXPECT_EQ(nrvtest::MachineSubkeyNames(kTraps), (std::vector<std::string>{"private", "Public"}));
    EXPECT_TRUE(nrvtest::MachineValueNames(kTraps + "\\Public").empty());
}

TEST(TrapConfiguration, ANameThatIsNoKeyIsLeftOutAndNamesNoKeyElsewhere) {
    nrvtest::TestMachine m;
    ASSERT_EQ(WriteTrapConfiguration({{"..\\..\\ExtensionAgents", {"10.0.0.1"}},
                                      {"", {"10.0.0.2"}},
                                      {"public", {"10.0.0.3"}}}),
              0);
    EXPECT_EQ(Stored(), (TrapConfiguration{{"public", {"10.0.0.3"}}}));
    EXPECT_FALSE(IsCommunityName(std::string(256, 'c')));
    EXPECT_TRUE(IsCommunityName(std::string(255, 'c')));
}

TEST(TrapConfiguration, AnOrdinaryUserReadsItButChangesNothing) {
    nrvtest::TestMachine user({"--no-admin", "--user", "ana"});
    // Missing, and not the user's to create.
    nrvtest::ChangeAsAdministrator([](nrv::RegistryChanges& changes) {
        changes.DeleteTree(HKEY_LOCAL_MACHINE, kTraps, true);
    });
    TrapConfiguration none;
    EXPECT_FALSE(ReadTrapConfiguration(none));
    // An administrator filled it.
    nrvtest::ChangeAsAdministrator([](nrv::RegistryChanges& changes) {
        changes.SetValue(HKEY_LOCAL_MACHINE, kTraps + "\\public", {"0", REG_SZ, Text("10.0.0.1")});
    });
    EXPECT_EQ(Stored(), (TrapConfiguration{{"public", {"10.0.0.1"}}}));
    EXPECT_EQ(WriteTrapConfiguration(kNew), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Stored(), (TrapConfiguration{{"public", {"10.0.0.1"}}}));
}

// A rewrite killed after each of its steps: Begin, each community, the commit.
TEST(TrapConfiguration, AKillAfterAnyStepLeavesTheOldConfigurationOrTheNew) {
    nrvtest::TestMachine m;
    StoreOld();
    const std::size_t steps = 1 + kNew.size() + 1;
    for (std::size_t killedAfter = 0; killedAfter <= steps; ++killedAfter) {
        SCOPED_TRACE("killed after step " + std::to_string(killedAfter));
        pid_t child = nrvtest::StartChild([killedAfter] {
            CTrapConfigurationRewrite rewrite;
            std::size_t done = 0;
            auto step = [&](LONG result) {
                if (result != 0) _exit(3);
                if (++done == killedAfter) raise(SIGKILL);
            };
            if (killedAfter == 0) raise(SIGKILL);
            step(rewrite.Begin());
            for (const auto& community : kNew) step(rewrite.AddCommunity(community));
            step(rewrite.Commit());
            raise(SIGKILL);
            return true;
        });
        ASSERT_EQ(nrvtest::WaitForExit(child), 128 + SIGKILL);
        EXPECT_EQ(Stored(), killedAfter == steps ? kNew : kOld);
        StoreOld();
    }
}

// A writer rewriting the two configurations by turns, killed wherever it happens to be (also in
// the middle of a commit), many times over.
TEST(TrapConfiguration, AKillInTheMiddleOfAnyCallLeavesAWholeConfiguration) {
    nrvtest::TestMachine m;
    StoreOld();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t writer = nrvtest::StartChild([] {
            for (int i = 0;; ++i)
                if (WriteTrapConfiguration(i % 2 ? kOld : kNew) != 0) return false;
        });
        // Let it get past some rewrites, a different number each round.
        int seen = 0;
        bool wasNew = false;
        ASSERT_TRUE(nrvtest::WaitUntil([&] {
            TrapConfiguration now;
            ReadTrapConfiguration(now);
            const bool isNew = now == kNew;
            if (isNew != wasNew) ++seen;
            wasNew = isNew;
            return seen > round % 4;
        }));
        kill(writer, SIGKILL);
        ASSERT_EQ(nrvtest::WaitForExit(writer), 128 + SIGKILL);
        TrapConfiguration left = Stored();
        EXPECT_TRUE(left == kOld || left == kNew);
    }
}

}  // namespace
