#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine/machine_clock.h"
#include "tests/support/following_tool.h"
#include "tests/support/notice_peers.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;

constexpr std::int64_t kStartMicros = 1'797'975'005'000'000;  // 2026-12-22T21:30:05Z

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(NoticesTool, WordsNameTheAlertAndTakeTheDmiArgumentApart) {
    nrvtest::TestMachine m;
    nrv::MakeMachineClockVirtual(kStartMicros);
    nrvtest::NoticePeers p;
    struct Case {
        bool dmi;
        DWORD type;
        DWORD value;
        const char* words;
    } cases[] = {
        {false, 1, 0x04000000, "SNMP  type 1 (drive failure predicted)  value 0x04000000"},
        {false, 6, 0x03020108, "SNMP  type 6 (SCSI drive status changed)  value 0x03020108"},
        {false, 13, 0, "SNMP  type 13 (not used)  value 0x00000000"},
        {false, 99, 5, "SNMP  type 99 (unknown alert type)  value 0x00000005"},
        {true, 0, 0x10003,
         "DMI   type 0 (drive failure prediction back to normal)  argument 0x00010003 (IDE drive "
         "3)"},
        {true, 1, 3, "DMI   type 1 (drive failure predicted)  argument 0x00000003 (SCSI target 3)"},
        {true, 6, 0x10298,
         "DMI   type 6 (SCSI drive status changed)  argument 0x00010298 (SCSI controller 1 bus 2 "
         "target 3 LUN 0, new status other than 2)"},
        {true, 6, 0x298,
         "DMI   type 6 (SCSI drive status changed)  argument 0x00000298 (SCSI controller 1 bus 2 "
         "target 3 LUN 0, new status 2 (normal))"},
        {true, 3, 0, "DMI   type 3 (system temperature critical)  argument 0x00000000"},
        {true, 8, 0xFFFFFFFF,
         "DMI   type 8 (excessive correctable ECC errors)  argument 0xFFFFFFFF (memory module not "
         "identified)"},
        {true, 7, 2,
         "DMI   type 7 (ECC memory back to normal)  argument 0x00000002 (memory item 2)"},
        {true, 10, 1, "DMI   type 10 (monitor thermal fault)  argument 0x00000001 (monitor 1)"},
        {true, 12, 3,
         "DMI   type 12 (memory configuration changed)  argument 0x00000003 (lowest changed "
         "socket 2)"},
        {true, 12, 9,
         "DMI   type 12 (memory configuration changed)  argument 0x00000009 (no changed socket "
         "among 0-7)"},
        {true, 15, 1,
         "DMI   type 15 (CPU correctable errors (failure predicted))  argument 0x00000001 (CPU 1)"},
        {true, 19, 0, "DMI   type 19 (battery charge failure)  argument 0x00000000 (battery 0)"},
        {true, 22, 2,
         "DMI   type 22 (PC Card temperature warning)  argument 0x00000002 (PC Card slot 2)"},
        {true, 17, 0,
         "DMI   type 17 (battery back to normal)  argument 0x00000000 (the agent sends no DMI "
         "event for this type)"},
    };
    for (const auto& c : cases) c.dmi ? p.send(c.type, c.value) : p.notify(c.type, c.value);
    p.trap("This is a test trap.");
    const char summary[] = "Socket 1: module exchanged\r\n";
    p.notify(12, reinterpret_cast<DWORD_PTR>(summary));

    auto r = m.Tool({"notices"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = Lines(r.out);
    constexpr std::size_t kCases = std::size(cases);
    ASSERT_EQ(lines.size(), kCases + 2);
    for (std::size_t i = 0; i < kCases; ++i)
        EXPECT_EQ(lines[i], std::to_string(i + 1) + "  21:30:05.000  " + cases[i].words);
    EXPECT_EQ(lines[kCases], std::to_string(kCases + 1) +
                                 "  21:30:05.000  SNMP  test trap  text \"This is a test trap.\"");
    // The summary the value pointed to, not its address (which --json keeps).
    EXPECT_EQ(lines[kCases + 1], std::to_string(kCases + 2) +
                                     "  21:30:05.000  SNMP  type 12 (memory configuration changed)"
                                     "  value \"Socket 1: module exchanged\\r\\n\"");
    const auto json = m.Tool({"notices", "--json"}).out;
    EXPECT_NE(json.find("\"value\":" + std::to_string(reinterpret_cast<DWORD_PTR>(summary))),
              std::string::npos)
        << json;
}

TEST(NoticesTool, SinceStartsAfterTheGivenRecord) {
    nrvtest::TestMachine m;
    auto empty = m.Tool({"notices", "--json"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
    nrvtest::NoticePeers p;
    for (DWORD type : {2, 3, 14}) p.send(type, 0);
    auto r = m.Tool({"notices", "--json", "--since", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    json last = json::parse(lines[0]);
    EXPECT_EQ(last["record"], 3);
    EXPECT_EQ(last["type"], 14);
    EXPECT_EQ(m.Tool({"notices", "--since", "3"}).out, "");
}

TEST(NoticesTool, FollowPrintsNewRecordsAsTheyCome) {
    nrvtest::TestMachine m;
    nrvtest::NoticePeers p;
    p.notify(3, 0);
    nrvtest::FollowingTool follow(m, {"notices", "--follow", "--json"});
    json first = json::parse(follow.NextLine());
    EXPECT_EQ(first["record"], 1);
    EXPECT_EQ(first["type"], 3);
    p.trap("later");
    p.send(5, 0);
    json second = json::parse(follow.NextLine());
    json third = json::parse(follow.NextLine());
    EXPECT_EQ(second["record"], 2);
    EXPECT_EQ(second["text"], "later");
    EXPECT_EQ(third["record"], 3);
    EXPECT_EQ(third["channel"], "dmi");
}

TEST(NoticesTool, BadArgumentsAndADamagedRecordFailWithOneLine) {
    nrvtest::TestMachine m;
    std::vector<std::vector<std::string>> bad = {
        {"--since"}, {"--since", "x"}, {"--since", "-1"}, {"--since", "99999999999999999999"},
        {"--bogus"}, {"extra"},
    };
    for (auto args : bad) {
        args.insert(args.begin(), "notices");
        auto r = m.Tool(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_EQ(r.err.rfind("nrvmachine notices: ", 0), 0u) << r.err;
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    auto help = m.Tool({"notices", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: nrvmachine notices [--follow] [--json] [--since N]", 0), 0u);

    std::ofstream(m.Root() / "notices.db", std::ios::binary) << std::string(8192, 'z');
    auto damaged = m.Tool({"notices"});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_EQ(Lines(damaged.err).size(), 1u) << damaged.err;
}

}  // namespace
