// The web agent's /metrics in the Prometheus text format: checked by Prometheus' own promtool
// where Debian's prometheus is installed, and always by a strict reading of the format here.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/include/nrv/extensions.h"
#include "tests/support/background_program.h"
#include "tests/support/hardware_description.h"
#include "tests/support/payload_library.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

// Sets up a simulated machine with one failing drive and three alerts, scrapes its web agent over
// HTTP and checks the answer. The strict parser turns the body into a flat list of samples,
// reporting format errors as test failures as it goes, and the lookup helper then picks single
// values from that list by name and labels. Hardware faults are set before the boot, and alerts
// are sent before the one request, so that the scraped text reflects both.
constexpr const char* kPromtool = "/usr/bin/promtool";

// Label values are kept as they stand in the text, with their backslash escapes not undone.
struct Sample {
    std::string name;
    std::map<std::string, std::string> labels;
    double value = 0;
};

// The text format, version 0.0.4, read strictly: every line a comment of HELP or TYPE before
// its family's samples, or a sample with well-formed labels and a number; no family twice.
std::vector<Sample> ParseStrictly(const std::string& text) {
    static const std::regex kHelp("# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) \\S.*");
    static const std::regex kType("# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|untyped)");
    // The greedy label group runs to the last closing brace, so a brace inside a quoted value does
    // not cut it short. Nothing may follow the value, so a line with a timestamp is rejected.
    static const std::regex kSample("([a-zA-Z_:][a-zA-Z0-9_:]*)(\\{(.*)\\})? (\\S+)");
    static const std::regex kLabel(
        "([a-zA-Z_][a-zA-Z0-9_]*)=\"((?:[^\"\\\\\\n]|\\\\[\\\\\"n])*)\",?");
    std::vector<Sample> samples;
    std::set<std::string> helped, typed;
    // Empty until the first HELP line, so a sample or TYPE that comes before any HELP fails the
    // comparison with it.
    std::string current;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, kHelp)) {
            EXPECT_TRUE(helped.insert(m[1]).second) << "HELP twice: " << line;
            current = m[1];
        } else if (std::regex_match(line, m, kType)) {
            EXPECT_EQ(m[1], current) << "TYPE after its HELP: " << line;
            EXPECT_TRUE(typed.insert(m[1]).second) << line;
            EXPECT_TRUE(m[2] != "counter" || current.ends_with("_total")) << line;
        } else if (std::regex_match(line, m, kSample)) {
            Sample s;
            s.name = m[1];
            EXPECT_EQ(s.name, current) << "a sample of the family just declared: " << line;
            std::string labels = m[3];
            // Each turn takes one pair off the front: kind="ide",index="1" leaves index="1", then
            // nothing. The match must begin at the first remaining character, so stray text stops
            // the loop and is left over for the check below.
            for (std::smatch l;
                 std::regex_search(labels, l, kLabel, std::regex_constants::match_continuous);
                 labels = l.suffix())
                EXPECT_TRUE(s.labels.emplace(l[1], l[2]).second) << "label twice: " << line;
            EXPECT_TRUE(labels.empty()) << "malformed labels: " << line;
            std::size_t used = 0;
            // A text that does not start with a number makes stod throw; for one like 12x it stops
            // after 2 of 3 characters, which the next check catches.
            s.value = std::stod(m[4], &used);
            EXPECT_EQ(used, m[4].length()) << line;
            samples.push_back(std::move(s));
        } else {
            ADD_FAILURE() << "not a line of the format: " << line;
        }
    }
    // getline returns a last line the same way with or without its line feed, so the ending has to
    // be checked on the whole text.
    EXPECT_FALSE(text.empty() || text.back() != '\n') << "ends with a line feed";
    return samples;
}

// Returns the first sample whose labels include all those in having; further labels are ignored.
// With no match it records a failure and returns -1, and the test goes on.
double Value(const std::vector<Sample>& samples, const std::string& name,
             const std::map<std::string, std::string>& having = {}) {
    for (const auto& s : samples) {
        if (s.name != name) continue;
        bool all = true;
        for (const auto& [k, v] : having) all = all && s.labels.count(k) && s.labels.at(k) == v;
        if (all) return s.value;
    }
    ADD_FAILURE() << "no sample " << name;
    return -1;
}

TEST(Metrics, TheMachineInThePrometheusTextFormat) {
    nrvtest::TestMachine m({"--web-agent", "--web-agent-port", "0"});
    ASSERT_EQ(m.Tool({"hw", "set", "ide/1/status", "failure-predicted"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"hw", "set", "/system/serialNumber", "SN \"7\"\\x"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([] { return nrv::MachineWebAgentPort() != 0; },
                                   std::chrono::seconds(20)));
    {
        // Two alerts of type 1 and one of 18, as the agent tells its SNMP library of them.
        nrvtest::PayloadLibrary dll("NRVAGENT.DLL");
        auto notify = dll.Export<BOOL(WINAPI*)(DWORD, DWORD_PTR)>("SnmpExtensionNotify");
        // Ending on 1 after an 18 tells the last alert's type apart from the highest one.
        for (DWORD type : {1u, 18u, 1u}) ASSERT_TRUE(notify(type, 0));
    }
    httplib::Client client("127.0.0.1", nrv::MachineWebAgentPort());
    client.set_read_timeout(5, 0);
    auto r = client.Get("/metrics");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const auto samples = ParseStrictly(r->body);
    const std::string machine = m.Root().filename().string();
    EXPECT_EQ(Value(samples, "nrv_hardware_item_normal",
                    {{"machine", machine}, {"computer", "NRVPC"}, {"kind", "ide"}, {"index", "1"}}),
              0);
    EXPECT_EQ(Value(samples, "nrv_hardware_item_status", {{"kind", "ide"}, {"index", "1"}}), 3);
    EXPECT_EQ(Value(samples, "nrv_hardware_item_normal", {{"kind", "ide"}, {"index", "0"}}), 1);
    // The sample must be present with value 0: a missing one would give -1.
    EXPECT_EQ(Value(samples, "nrv_agent_up"), 0) << "no agent runs";
    EXPECT_EQ(Value(samples, "nrv_alerts_raised_total", {{"type", "1"}}), 2);
    EXPECT_EQ(Value(samples, "nrv_alerts_raised_total", {{"type", "18"}}), 1);
    EXPECT_EQ(Value(samples, "nrv_last_alert_type"), 1);
    EXPECT_GT(Value(samples, "process_resident_memory_bytes"), 0);
    EXPECT_GT(Value(samples, "process_open_fds"), 0);
    m.Tool({"shutdown"});

    if (!std::filesystem::exists(kPromtool)) {
        std::cout << "promtool is not installed (Debian's prometheus, ./nrv deps): checked by the "
                     "strict reading alone\n";
        return;
    }
    // The body already received is passed on, so the machine can be shut down by now.
    const auto checked = nrvtest::RunProgram({kPromtool, "check", "metrics"}, r->body);
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out + checked.err, "") << "no lint findings";
}

}  // namespace
