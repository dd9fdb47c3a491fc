// What a person watching a Linux computer sees of it: hw show lists what the Linux hardware
// library answers, item by item with the files each came from and what the computer lacks;
// status and info name the source and the items that are not normal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/linux_fixture.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Keeps the two output streams of hw show apart: standard output holds the JSON of what the
// computer has, and standard error says in words what it lacks and why its disk is not polled.
// Mixing them would make the JSON unparseable.
TEST(LinuxHardwareView, AVirtualMachineSaysWhatItLacksAndWhyItsDiskIsNotPolled) {
    nrvtest::LinuxFixtureMachine fixture("vm");
    const auto& m = fixture.Machine();
    const auto shown = m.Tool({"hw", "show"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const json doc = json::parse(shown.out);
    ASSERT_EQ(doc["ide"].size(), 1u) << "zram and loop are no disks";
    const json& vda = doc["ide"][0];
    EXPECT_EQ(vda["item"], "ide 0 (vda)");
    EXPECT_EQ(vda["state"], "no SMART");
    // Two drive letters on one disk are joined into a single string, each with its colon and with
    // no separator between them.
    EXPECT_EQ(vda["driveLetters"], "C:D:");
    EXPECT_EQ(vda["monitored"], 0);
    EXPECT_TRUE(Contains(vda["noSmart"], "smartctl/vda.json")) << vda.dump();
    EXPECT_TRUE(doc["batteries"].empty());
    EXPECT_FALSE(doc.contains("temperature"));
    for (const char* lack : {"temperature sensors", "a cover (chassis intrusion) sensor",
                             "memory sockets", "monitors", "batteries", "PC Card slots"})
        EXPECT_TRUE(Contains(shown.err, std::string("this computer has no ") + lack)) << lack;
    EXPECT_TRUE(Contains(shown.err, "ide 0 (vda): no usable saved report")) << shown.err;
    // The entry for this file gives its size in brackets instead of its text. The expected size is
    // computed from the fixture, so editing that file does not break the test.
    EXPECT_EQ(doc["cpus"][0]["from"]["proc/cpuinfo"],
              "(" + std::to_string(nrvtest::ReadLinuxFixtureFile("vm", "proc/cpuinfo").size()) +
                  " bytes)");

    const auto compact = m.Tool({"hw", "show", "--json"});
    ASSERT_EQ(compact.exitCode, 0);
    EXPECT_EQ(json::parse(compact.out), doc);
    // The first newline found is also the last character, so the compact form has exactly one.
    EXPECT_EQ(compact.out.find('\n'), compact.out.size() - 1) << "one line";
    // A path after hw show picks out one value. It is still printed as JSON, so the quotes belong
    // to the output.
    EXPECT_EQ(m.Tool({"hw", "show", "/ide/0/driveLetters"}).out, "\"C:D:\"\n");
}

// Pairs each fixture with the complete list of its items that are not normal, then looks for the
// same faults in the JSON and the worded forms of status.
TEST(LinuxHardwareView, TheFixturesFaultsInStatusAndHwShow) {
    const struct {
        const char* fixture;
        std::vector<std::pair<std::string, std::string>> notNormal;  // path, value
    } cases[] = {
        {"laptop", {{"batteries/1/status", "battery 2 (BAT1): degraded"}}},
        {"desktop", {{"ide/1/status", "ide 1 (sdb): failure predicted"}}},
        {"server",
         {{"coverRemoval", "cover: alarm set, removed at 2001-01-01 00:00:00"},
          {"cpus/1/status", "cpu 1 (package 1): correctable errors"},
          {"memory/1/ecc", "memory 1: excessive correctable errors"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        nrvtest::LinuxFixtureMachine fixture(c.fixture);
        const auto& m = fixture.Machine();
        const auto status = m.Tool({"status", "--json"});
        ASSERT_EQ(status.exitCode, 0) << status.err;
        const json s = json::parse(status.out);
        EXPECT_TRUE(Contains(s["hardware"], "Linux files under")) << s["hardware"];
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& n : s["hardwareNotNormal"]) got.emplace_back(n["path"], n["value"]);
        // Whole lists are compared, so an extra fault, a missing one or a different order fails
        // the case.
        EXPECT_EQ(got, c.notNormal);
        const auto words = m.Tool({"status"}).out;
        EXPECT_TRUE(Contains(words, "hardware:  the Linux files under")) << words;
        // Only the first fault is looked for in the words; for the server that is the cover, and
        // the JSON comparison covers the other two.
        EXPECT_TRUE(Contains(words, c.notNormal[0].second)) << words;
        EXPECT_TRUE(Contains(m.Tool({"info"}).out, "hardware:     the Linux files under"));
    }
}

TEST(LinuxHardwareView, EachItemNamesTheFilesItWasReadFrom) {
    nrvtest::LinuxFixtureMachine fixture("laptop");
    const json doc = json::parse(fixture.Machine().Tool({"hw", "show", "--json"}).out);
    // Array positions and paths count from 0, while the item's name counts from 1: batteries[1] is
    // battery 2.
    const json& worn = doc["batteries"][1];
    EXPECT_EQ(worn["item"], "battery 2 (BAT1)");
    EXPECT_EQ(worn["state"], "degraded");
    EXPECT_EQ(worn["from"]["sys/class/power_supply/BAT1/energy_full"], "17620000");
    // The other battery's file must not appear, or the item would claim a source it was not read
    // from.
    EXPECT_FALSE(worn["from"].contains("sys/class/power_supply/BAT0/energy_full"));
    // nlohmann::json keeps object keys sorted, so begin() is the alphabetically first file:
    // smartctl/ comes before sys/.
    EXPECT_EQ(doc["ide"][0]["from"].begin().key(), "smartctl/nvme0n1.json");
    EXPECT_EQ(doc["source"]["kind"], "linux");
}

// The counterpart of the Linux fixtures: a plain TestMachine takes its hardware from a description
// file, and info and status must name that as the source instead.
TEST(LinuxHardwareView, DescriptionMachinesNameTheirDescription) {
    nrvtest::TestMachine m;
    EXPECT_TRUE(
        Contains(m.Tool({"info"}).out, "hardware:     the hardware description hardware.json"));
    EXPECT_TRUE(Contains(m.Tool({"status"}).out, "hardware:  the hardware description"));
}

}  // namespace
