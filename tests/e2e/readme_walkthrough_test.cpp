// The README's walkthrough, run as a script on a fresh machine, as a person would paste it: what
// it shows must be the output the README says to expect, with no second look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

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

// The block as a script, run as `bash -e FILE` runs it (the first failing line ends it), with the
// README's paths replaced by the build's program and the test's machines.
nrvtest::CommandResult RunAsScript(const std::vector<std::string>& lines, const fs::path& dir) {
    // From the checkout, where the README's relative paths (peers/snmp) lead.
    std::string script = std::string("cd '") + NRV_SOURCE_DIR + "'\n";
    for (const std::string& line : lines)
        script += Replaced(Replaced(line, "build/bin/nrvmachine", NRVMACHINE_BIN), "/tmp/",
                           dir.string() + "/") +
                  "\n";
    const fs::path file = dir / "block.sh";
    std::ofstream(file) << script;
    return nrvtest::RunProgram({"/bin/bash", "-e", file.string()});
}

TEST(ReadmeWalkthrough, ShowsTheDriveAlertInTheNoticesAndTheEventLogAsWritten) {
    const std::string readme = ReadmeText();
    const auto commands = BlockAfter(readme, "<!-- walkthrough");
    const auto notices = BlockAfter(readme, "<!-- expected notices -->");
    const auto events = BlockAfter(readme, "<!-- expected events -->");
    ASSERT_GE(commands.size(), 10u);
    ASSERT_FALSE(notices.empty());
    ASSERT_FALSE(events.empty());

    // A user's shell: no test programs in the machine, and no machine chosen yet.
    unsetenv("NRV_TEST_PAYLOAD_DIR");
    unsetenv("NRV_MACHINE");
    const fs::path dir = nrvtest::MakeTempDir("nrvreadme");
    // Once, and once more over the machine the first run left, shut down.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto r = RunAsScript(commands, dir);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_TRUE(ShowsEveryLine(r.out, notices)) << r.out;
        EXPECT_TRUE(ShowsEveryLine(r.out, events)) << r.out;
    }
    nrvtest::RunProgram({NRVMACHINE_BIN, "--machine", (dir / "pc").string(), "shutdown"});
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Every other block marked as a script, in the README's order, each on its machine.
TEST(ReadmeBlocks, EachRunsAsAScript) {
    const std::string readme = ReadmeText();
    unsetenv("NRV_TEST_PAYLOAD_DIR");
    unsetenv("NRV_MACHINE");
    const fs::path dir = nrvtest::MakeTempDir("nrvblocks");
    const std::string marker = "<!-- script: ";
    int blocks = 0;
    for (std::size_t at = readme.find(marker); at != std::string::npos;
         at = readme.find(marker, at + 1)) {
        const std::string name =
            readme.substr(at + marker.size(), readme.find(" -->", at) - at - marker.size());
        SCOPED_TRACE(name);
        ++blocks;
        if (name == "snmp" && !fs::exists("/usr/sbin/snmptrapd")) continue;  // ./nrv deps
        const auto r = RunAsScript(BlockAfter(readme.substr(at), marker), dir);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("machine booted"), std::string::npos) << r.out << r.err;
        if (name == "snmp") {
            EXPECT_NE(r.out.find("NORVEL-ALERT-MIB::nrvDriveFailurePredicted"), std::string::npos)
                << r.out;
        }
    }
    EXPECT_GE(blocks, 3);
    for (const char* machine : {"pc-ana", "pc-snmp", "pc-msg"})
        nrvtest::RunProgram({NRVMACHINE_BIN, "--machine", (dir / machine).string(), "shutdown"});
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
