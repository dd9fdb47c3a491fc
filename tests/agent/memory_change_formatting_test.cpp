// The texts of a memory configuration change, from the stored snapshot and the hardware now.
#include "agent/alertui/memory_change_formatting.h"

#include <gtest/gtest.h>

#include "agent/config/alert_settings.h"
#include "agent/monitor/hardware_probe.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/agent/fake_memory_sockets.h"
#include "tests/agent/registry_values.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::FakeHardwareInterface;
using nrvtest::FakeModule;

class MemoryChangeFormattingTest : public ::testing::Test {
protected:
    MemoryChangeFormattingTest() {
        CAlertSettings::ForgetProcessInitialisation();
        CHardwareProbe::ResetCache();
    }
    ~MemoryChangeFormattingTest() override { CAlertSettings::ForgetProcessInitialisation(); }

    // The snapshot the first start of the agent stores.
    void StoreSnapshotOf(const std::vector<FakeModule>& modules) {
        nrvtest::AnswerMemorySockets(fake_, modules);
        CAlertSettings settings;
        ASSERT_TRUE(settings.Open());
    }

    nrvtest::TestMachine machine_;
    FakeHardwareInterface fake_;
};

TEST_F(MemoryChangeFormattingTest, EverySocketIsListedAsStoredAndAsItIsNow) {
    StoreSnapshotOf({{32, 3, 60, "AB12"}, {0, 0, 0, ""}});
    nrvtest::AnswerMemorySockets(fake_, {{32, 3, 60, "AB12"}, {64, 4, 50, ""}});
    EXPECT_EQ(FormatMemoryChange(),
              "Configura\xE7\xE3o anterior:\r\n"
              "Soquete #1: 32 MB, DIMM, 60 ns, S/N AB12\n"
              "Soquete #2:\n"
              "\n"
              "Configura\xE7\xE3o atual:\r\n"
              "Soquete #1: 32 MB, DIMM, 60 ns, S/N AB12\n"
              "Soquete #2: 64 MB, SODIMM, 50 ns\n");
    EXPECT_EQ(FormatMemoryChangeSummary(),
              "Memory configuration change.  The following have changed:\n"
              "Prev:\n"
              "1: 32 MB, 60 ns, AB12\n"
              "2: Empty\n"
              "\n"
              "Curr:\n"
              "1: 32 MB, 60 ns, AB12\n"
              "2: 64 MB, 50 ns\n");
}

TEST_F(MemoryChangeFormattingTest, AModuleTakenOutShowsAsEmptyNowAndANewSocketAsItIs) {
    StoreSnapshotOf({{128, 5, 10, "R1"}});
    // Socket 2 has no stored image: it is taken from the hardware, so it reads the same.
    nrvtest::AnswerMemorySockets(fake_, {{0, 5, 10, ""}, {16, 0, 70, "S2"}});
    EXPECT_EQ(FormatMemoryChange(),
              "Configura\xE7\xE3o anterior:\r\n"
              "Soquete #1: 128 MB, RIMM, 10 ns, S/N R1\n"
              "Soquete #2: 16 MB, SIMM, 70 ns, S/N S2\n"
              "\n"
              "Configura\xE7\xE3o atual:\r\n"
              "Soquete #1:\n"
              "Soquete #2: 16 MB, SIMM, 70 ns, S/N S2\n");
    EXPECT_EQ(FormatMemoryChangeSummary(),
              "Memory configuration change.  The following have changed:\n"
              "Prev:\n"
              "1: 128 MB, 10 ns, R1\n"
              "2: 16 MB, 70 ns, S2\n"
              "\n"
              "Curr:\n"
              "1: Empty\n"
              "2: 16 MB, 70 ns, S2\n");
}

TEST_F(MemoryChangeFormattingTest, WithoutSocketsOnlyTheHeadingsRemain) {
    StoreSnapshotOf({});
    EXPECT_EQ(FormatMemoryChange(),
              "Configura\xE7\xE3o anterior:\r\n"
              "\n"
              "Configura\xE7\xE3o atual:\r\n");
    EXPECT_EQ(FormatMemoryChangeSummary(),
              "Memory configuration change.  The following have changed:\n"
              "Prev:\n"
              "\n"
              "Curr:\n");
}

}  // namespace
