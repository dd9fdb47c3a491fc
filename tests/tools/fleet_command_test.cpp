// nrvmachine fleet: three machines made with names, serial numbers and ports of their own,
// booted with their agents, listed, asked, written as Prometheus targets and shut down cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;

nrvtest::CommandResult Fleet(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {NRVMACHINE_BIN, "fleet"};
    argv.insert(argv.end(), args.begin(), args.end());
    return nrvtest::RunProgram(argv);
}

TEST(FleetCommand, ThreeMachinesBootWithTheirAgentsAndShutDownCleanly) {
    const auto dir = nrvtest::MakeTempDir("nrv-fleet") / "fleet";
    const std::string d = dir.string();
    // Port 0: each web agent takes a free port, so tests running at once never share one.
    auto made =
        Fleet({"init", d, "--count", "3", "--base-port", "0", "--seed", "7", "--snmp-extension"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, "3 of 3 machines made in " + d + " (seed 7)\n");

    auto booted = Fleet({"boot", d});
    ASSERT_EQ(booted.exitCode, 0) << booted.err;
    EXPECT_EQ(booted.out.rfind("3 of 3 machines booted in ", 0), 0u) << booted.out;
    const json status = json::parse(Fleet({"status", d, "--json"}).out);
    ASSERT_EQ(status.size(), 3u);
    std::set<std::string> computers;
    for (const auto& s : status) {
        EXPECT_TRUE(s["booted"].get<bool>()) << s;
        EXPECT_TRUE(s["agentRunning"].get<bool>()) << s;
        computers.insert(s["computer"]);
    }
    EXPECT_EQ(computers, (std::set<std::string>{"NRVPC001", "NRVPC002", "NRVPC003"}));

    const auto serials = Fleet({"run", d, "hw", "show", "/system/serialNumber"});
    ASSERT_EQ(serials.exitCode, 0) << serials.err;
    std::set<std::string> distinct;
    std::istringstream lines(serials.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("pc00", 0), 0u) << "each line names its machine: " << line;
        distinct.insert(line.substr(line.find(' ')));
    }
    EXPECT_EQ(distinct.size(), 3u) << serials.out;

    const auto targetsFile = dir / "targets.json";
    ASSERT_EQ(Fleet({"targets", d, targetsFile.string()}).exitCode, 0);
    const json targets = json::parse(nrvtest::ReadFileText(targetsFile));
    std::set<std::string> addresses;
    for (const auto& t : targets) addresses.insert(t["targets"][0]);
    EXPECT_EQ(addresses.size(), 3u) << targets.dump();

    auto down = Fleet({"shutdown", d});
    ASSERT_EQ(down.exitCode, 0) << down.err;
    for (const auto& s : json::parse(Fleet({"status", d, "--json"}).out)) {
        EXPECT_FALSE(s["booted"].get<bool>()) << s;
        EXPECT_EQ(s["processes"], 0) << "nothing left running: " << s;
    }
    EXPECT_NE(Fleet({"boot", (dir / "none").string()}).exitCode, 0);
    std::filesystem::remove_all(dir.parent_path());
}

TEST(FleetCommand, RefusesWhatWouldMakeMachinesAlike) {
    const auto dir = nrvtest::MakeTempDir("nrv-fleet");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"init", (dir / "a").string()},
             {"init", (dir / "b").string(), "--count", "2", "--computer", "X"},
             {"init", (dir / "c").string(), "--count", "3", "--base-port", "65534"},
             {"frobnicate"}}) {
        EXPECT_EQ(Fleet(args).exitCode, 2) << args[0];
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
