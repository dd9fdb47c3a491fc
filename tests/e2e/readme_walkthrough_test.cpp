// The README's walkthrough, typed line by line as a person would on a fresh machine: what it
// shows must be the output the README says to expect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using nrvtest::BackgroundProgram;

std::string ReadmeText() {
    std::ifstream in(fs::path(NRV_SOURCE_DIR) / "README.md");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the fenced block that follows `marker` in the README.
std::vector<std::string> BlockAfter(const std::string& readme, const std::string& marker) {
    std::vector<std::string> lines;
    const std::size_t at = readme.find(marker);
    if (at == std::string::npos) return lines;
    const std::size_t open = readme.find("```\n", at);
    const std::size_t close = readme.find("\n```", open + 4);
    if (open == std::string::npos || close == std::string::npos) return lines;
    std::istringstream block(readme.substr(open + 4, close - open - 4));
    for (std::string line; std::getline(block, line);) lines.push_back(line);
    return lines;
}

// Machine times and dates differ from run to run, and record numbers with what else the machine
// logs and records.
std::string WithoutTimes(const std::string& text) {
    static const std::regex times("\\d{4}-\\d{2}-\\d{2}|\\d{2}:\\d{2}:\\d{2}(\\.\\d{3})?");
    static const std::regex records("(^|\n)\\d+  ");
    return std::regex_replace(std::regex_replace(text, times, "T"), records, "$1N  ");
}

bool ShowsEveryLine(const std::string& output, const std::vector<std::string>& expected) {
    const std::string shown = WithoutTimes(output);
    for (const std::string& line : expected)
        if (shown.find(WithoutTimes(line)) == std::string::npos) return false;
    return true;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
    return text;
}

TEST(ReadmeWalkthrough, ShowsTheDriveAlertInTheNoticesAndTheEventLogAsWritten) {
    const std::string readme = ReadmeText();
    const auto commands = BlockAfter(readme, "<!-- walkthrough");
    const auto notices = BlockAfter(readme, "<!-- expected notices -->");
    const auto events = BlockAfter(readme, "<!-- expected events -->");
    ASSERT_GE(commands.size(), 10u);
    ASSERT_FALSE(notices.empty());
    ASSERT_FALSE(events.empty());

    // A user's shell: no test programs in the machine, which lives where /tmp/pc stands.
    unsetenv("NRV_TEST_PAYLOAD_DIR");
    const fs::path dir = nrvtest::MakeTempDir("nrvreadme");
    const std::string machine = (dir / "pc").string();
    std::unique_ptr<BackgroundProgram> agent;
    bool sawNotices = false, sawEvents = false;
    for (const std::string& written : commands) {
        SCOPED_TRACE(written);
        std::string line = written.substr(0, written.find("  #"));
        line = Replaced(Replaced(line, "build/bin/nrvmachine", NRVMACHINE_BIN), "/tmp/pc", machine);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.rfind("export NRV_MACHINE=", 0) == 0) {
            setenv("NRV_MACHINE", line.substr(19).c_str(), 1);
            continue;
        }
        if (!line.empty() && line.back() == '&') {
            line.pop_back();
            agent = std::make_unique<BackgroundProgram>(
                std::vector<std::string>{"/bin/bash", "-c", line},
                BackgroundProgram::Output::Files);
            // A person types the next line once the agent is up: its window is there.
            ASSERT_TRUE(nrvtest::WaitUntil([] {
                return nrvtest::RunProgram({NRVMACHINE_BIN, "windows"}).out.find("\"NRVAlert\"") !=
                       std::string::npos;
            })) << agent->Err();
            continue;
        }
        const bool showsNotices = line.find(" notices") != std::string::npos;
        const bool showsEvents = line.find(" events") != std::string::npos;
        nrvtest::CommandResult r;
        // What the agent does after a clock step takes it a moment: a person would look again.
        const bool shown = nrvtest::WaitUntil([&] {
            r = nrvtest::RunProgram({"/bin/bash", "-c", line});
            if (showsNotices) return ShowsEveryLine(r.out, notices);
            if (showsEvents) return ShowsEveryLine(r.out, events);
            return true;
        });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (showsNotices) sawNotices = shown;
        if (showsEvents) sawEvents = shown;
        EXPECT_TRUE(shown) << r.out;
        // Asked to close, the agent ends of itself (the shell reports the job done).
        if (line.find("NRVALERT.EXE /C") != std::string::npos) {
            ASSERT_NE(agent, nullptr);
            EXPECT_EQ(agent->Wait(std::chrono::seconds(20)), 0) << agent->Err();
        }
    }
    EXPECT_TRUE(sawNotices);
    EXPECT_TRUE(sawEvents);
    nrvtest::RunProgram({NRVMACHINE_BIN, "--machine", machine, "shutdown"});
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
