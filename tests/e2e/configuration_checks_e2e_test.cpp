// The agent program's one-shot checks over three runs on one machine: the first stores the
// memory configuration and cover time, the second reports what changed in between through the
// SNMP and DMI libraries and the event log, the third finds nothing new.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"
#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;
using nrvtest::BackgroundRun;
using nrvtest::TestMachine;

const std::string kSettingsKey = "HKLM\\System\\CurrentControlSet\\Services\\NRVALERT";

// One JSON object per line of a tool's output.
std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(json::parse(line));
    return lines;
}

std::vector<json> Notices(const TestMachine& m) {
    return JsonLines(m.Tool({"notices", "--json"}).out);
}

// The notices of one channel and alert type.
std::vector<json> NoticesOf(const TestMachine& m, const std::string& channel, int type) {
    std::vector<json> found;
    for (const json& notice : Notices(m))
        if (notice["channel"] == channel && notice.value("type", -1) == type)
            found.push_back(notice);
    return found;
}

// The agent's event log entries with this event code.
std::vector<json> EntriesOf(const TestMachine& m, int code) {
    std::vector<json> found;
    for (const json& entry : JsonLines(m.Tool({"events", "--json"}).out))
        if (entry["source"] == "NRVALERT" && entry["code"] == code) found.push_back(entry);
    return found;
}

// A value of REG_BINARY as `reg query` shows it: hex digits, two per byte.
std::string BinaryValue(const TestMachine& m, const std::string& key, const std::string& name) {
    const std::string out = m.Tool({"reg", "query", key, "/v", name}).out;
    const std::string type = "REG_BINARY";
    const std::size_t at = out.find(type);
    if (at == std::string::npos) return "";
    const std::size_t digits = out.find_first_not_of(' ', at + type.size());
    return out.substr(digits, out.find('\n', digits) - digits);
}

std::string Hex(const std::string& text) {
    std::string hex;
    char pair[3];
    for (unsigned char c : text) {
        std::snprintf(pair, sizeof pair, "%02X", c);
        hex += pair;
    }
    return hex;
}

// Expects the stored image of `socket` under `subkey` to be that of the module with `serial`:
// 240 bytes, the socket at byte 4, the module's record from byte 5 (its serial at 111).
void ExpectImage(const TestMachine& m, const std::string& subkey, int socket,
                 const std::string& serial) {
    SCOPED_TRACE(subkey + " socket " + std::to_string(socket));
    const std::string image =
        BinaryValue(m, kSettingsKey + "\\" + subkey, "MemorySocket" + std::to_string(socket));
    ASSERT_EQ(image.size(), 480u);
    EXPECT_EQ(image.substr(8, 2), Hex(std::string(1, static_cast<char>(socket))));
    EXPECT_EQ(image.substr((5 + 111) * 2, serial.size() * 2 + 2), Hex(serial) + "00");
}

void Boot(const TestMachine& m) {
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    // The close switch needs an administrator, and the administrator mutex is what shows one.
    ASSERT_TRUE(nrvtest::WaitUntil(
        [] {
            HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, "IsAdminMutex");
            if (h) CloseHandle(h);
            return h != nullptr;
        },
        std::chrono::seconds(20)));
}

// Runs the agent until both checks of this run are done, then closes it. The failing CPU is
// the marker: its first tick falls due with the checks' and is served after them, so its alert
// (one per run, the DMI event last) says that run `run` has checked.
void RunAgentThroughItsChecks(const TestMachine& m, std::size_t run) {
    SCOPED_TRACE("run " + std::to_string(run));
    BackgroundRun agent(m.Root(), {"run", "NRVALERT.EXE", "/EXE"});
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return NoticesOf(m, "dmi", 15).size() >= run; },
                                   std::chrono::seconds(60)))
        << agent.Err();
    EXPECT_EQ(NoticesOf(m, "dmi", 15).size(), run);
    EXPECT_EQ(m.Tool({"run", "NRVALERT.EXE", "/C"}).exitCode, 0);
    EXPECT_EQ(agent.Wait(std::chrono::seconds(20)), 0) << agent.Err();
}

TEST(ConfigurationChecksEndToEnd, ChangesBetweenRunsAreReportedOnceAtTheNextStart) {
    // 180 seconds of machine time pass in 0.18 s.
    TestMachine m({"--time-scale", "1000"});
    ASSERT_EQ(m.Tool({"hw", "set", "cpus/0/status", "correctable-errors"}).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(Boot(m));
    const std::vector<std::string> serials = {"M0A1B2C3", "M0A1B2C4", "M1F0E7D2", ""};

    ASSERT_NO_FATAL_FAILURE(RunAgentThroughItsChecks(m, 1));
    for (int socket = 0; socket < 4; ++socket)
        ExpectImage(m, "MemoryInfo", socket, serials[socket]);
    EXPECT_EQ(BinaryValue(m, kSettingsKey, "HoodRemovedTimeStamp").size(), 8u);
    for (int type : {12, 5}) {
        EXPECT_TRUE(NoticesOf(m, "snmp", type).empty()) << type;
        EXPECT_TRUE(NoticesOf(m, "dmi", type).empty()) << type;
    }

    ASSERT_EQ(m.Tool({"hw", "set", "memory/1/serialNumber", "M0A1B2C9"}).exitCode, 0);
    ASSERT_EQ(
        m.Tool({"hw", "set", "coverRemoval",
                R"({"year": 2000, "month": 1, "day": 20, "hour": 14, "minute": 5, "second": 9})"})
            .exitCode,
        0);
    ASSERT_NO_FATAL_FAILURE(RunAgentThroughItsChecks(m, 2));
    const auto memorySnmp = NoticesOf(m, "snmp", 12);
    ASSERT_EQ(memorySnmp.size(), 1u);
    EXPECT_EQ(memorySnmp[0]["text"],
              "Memory configuration change.  The following have changed:\n"
              "Prev:\n"
              "1: 64 MB, 10 ns, M0A1B2C3\n"
              "2: 64 MB, 10 ns, M0A1B2C4\n"
              "3: 128 MB, 8 ns, M1F0E7D2\n"
              "4: Empty\n"
              "\n"
              "Curr:\n"
              "1: 64 MB, 10 ns, M0A1B2C3\n"
              "2: 64 MB, 10 ns, M0A1B2C9\n"
              "3: 128 MB, 8 ns, M1F0E7D2\n"
              "4: Empty\n");
    const auto memoryDmi = NoticesOf(m, "dmi", 12);
    ASSERT_EQ(memoryDmi.size(), 1u);
    EXPECT_EQ(memoryDmi[0]["argument"], 2);  // socket 1, counted from 1
    const auto coverSnmp = NoticesOf(m, "snmp", 5);
    ASSERT_EQ(coverSnmp.size(), 1u);
    EXPECT_EQ(coverSnmp[0]["value"], 0);
    EXPECT_EQ(coverSnmp[0].contains("text"), false);
    const auto coverDmi = NoticesOf(m, "dmi", 5);
    ASSERT_EQ(coverDmi.size(), 1u);
    EXPECT_EQ(coverDmi[0]["argument"], 0);
    ExpectImage(m, "PreviousMemoryInfo", 1, "M0A1B2C4");
    ExpectImage(m, "MemoryInfo", 1, "M0A1B2C9");

    const auto memoryEntries = EntriesOf(m, 1009);
    ASSERT_EQ(memoryEntries.size(), 1u);
    EXPECT_EQ(memoryEntries[0]["eventId"], 0x800203F1u);
    EXPECT_EQ(memoryEntries[0]["type"], "error");
    EXPECT_EQ(memoryEntries[0]["strings"],
              json::array({"1",
                           "Soquete #0: 64 MB, DIMM, 10 nsS/N M0A1B2C3\n"
                           "Soquete #1: 64 MB, DIMM, 10 nsS/N M0A1B2C4\n"
                           "Soquete #2: 128 MB, DIMM, 8 nsS/N M1F0E7D2\n"
                           "Soquete #3: 0 MB,  , 0 ns\n",
                           "Soquete #0: 64 MB, DIMM, 10 nsS/N M0A1B2C3\n"
                           "Soquete #1: 64 MB, DIMM, 10 nsS/N M0A1B2C9\n"
                           "Soquete #2: 128 MB, DIMM, 8 nsS/N M1F0E7D2\n"
                           "Soquete #3: 0 MB,  , 0 ns\n"}));
    const auto coverEntries = EntriesOf(m, 1010);
    ASSERT_EQ(coverEntries.size(), 1u);
    EXPECT_EQ(coverEntries[0]["eventId"], 0x800203F2u);
    EXPECT_EQ(coverEntries[0]["strings"], json::array({"01/20/00", "14:05:09"}));

    const std::size_t noticesBefore = Notices(m).size();
    ASSERT_NO_FATAL_FAILURE(RunAgentThroughItsChecks(m, 3));
    // Only the marker's two notices are new.
    EXPECT_EQ(Notices(m).size(), noticesBefore + 2);
    for (int type : {12, 5}) {
        EXPECT_EQ(NoticesOf(m, "snmp", type).size(), 1u) << type;
        EXPECT_EQ(NoticesOf(m, "dmi", type).size(), 1u) << type;
    }
    EXPECT_EQ(EntriesOf(m, 1009).size(), 1u);
    EXPECT_EQ(EntriesOf(m, 1010).size(), 1u);
    ExpectImage(m, "PreviousMemoryInfo", 1, "M0A1B2C9");
}

}  // namespace
