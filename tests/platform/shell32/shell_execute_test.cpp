// ShellExecute as the alert dialog uses it: every request recorded in the machine, web
// addresses handed to the browser only on a machine that opens them, and never through a shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/include/nrv/extensions.h"
#include "platform/include/shell_execute.h"
#include "platform/include/user_windows.h"
#include "platform/machine/shell_log.h"
#include "tests/support/following_tool.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

std::intptr_t Open(const char* operation, const char* file) {
    return reinterpret_cast<std::intptr_t>(
        ShellExecute(nullptr, operation, file, nullptr, nullptr, SW_SHOW));
}

// A stand-in for the desktop's browser opener, first on the PATH: it writes what it was given,
// one argument a line, into `record`, and ends with `exitCode` (3: no browser to open it with).
class FakeOpener {
public:
    explicit FakeOpener(int exitCode = 0)
        : dir_(nrvtest::MakeTempDir("opener")), oldPath_(std::getenv("PATH")) {
        record_ = dir_ / "opened";
        std::ofstream script(dir_ / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
               << record_.string() << ".tmp && mv " << record_.string() << ".tmp "
               << record_.string() << "\nexit " << exitCode << "\n";
        script.close();
        std::filesystem::permissions(dir_ / "xdg-open", std::filesystem::perms::owner_all);
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    ~FakeOpener() {
        setenv("PATH", oldPath_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }
    // What the opener was given, once it has run (bounded wait); "" if it never ran.
    std::string Opened() const {
        nrvtest::WaitUntil([&] { return std::filesystem::exists(record_); });
        return std::filesystem::exists(record_) ? nrvtest::ReadFileText(record_) : "";
    }
    bool Ran() const { return std::filesystem::exists(record_); }

private:
    std::filesystem::path dir_, record_;
    std::string oldPath_;
};

TEST(ShellExecute, RecordsEveryRequestWithItsResult) {
    nrvtest::TestMachine machine;
    FakeOpener opener;
    struct Case {
        const char* operation;
        const char* file;
        std::intptr_t result;  // 0: above 32
    };
    const Case cases[] = {
        {"open", "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM", 0},
        {nullptr, "HTTP://nrvpc/", 0},
        {"open", "https://example.invalid/a?b=c", 0},
        {"print", "http://localhost/", SE_ERR_NOASSOC},
        {"open", "C:\\WINNT\\NOTEPAD.EXE", SE_ERR_NOASSOC},
        {"open", "http://a b/", SE_ERR_NOASSOC},
        {"open", "http://a/\n", SE_ERR_NOASSOC},
        {"open", "", SE_ERR_FNF},
        {"open", nullptr, SE_ERR_FNF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(null)");
        std::intptr_t r = Open(c.operation, c.file);
        if (c.result == 0)
            EXPECT_GT(r, 32);
        else
            EXPECT_EQ(r, c.result);
    }
    auto log = nrv::ReadShellRequests(0, 100);
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_EQ(log[0].operation, "open");
    EXPECT_EQ(log[0].file, "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM");
    EXPECT_EQ(log[0].show, SW_SHOW);
    EXPECT_EQ(log[1].operation, "");
    EXPECT_EQ(log[3].result, SE_ERR_NOASSOC);
    // A machine that does not open addresses opens none of them.
    for (const auto& r : log) EXPECT_EQ(r.opened, "") << r.file;
    EXPECT_FALSE(opener.Ran());
}

TEST(ShellExecute, MachineThatOpensAddressesHandsThemToTheBrowserAsOneArgument) {
    nrvtest::TestMachine machine({"--open-urls"});
    FakeOpener opener;
    // Shell syntax stays text: the opener gets the address as one argument, nothing is run.
    const char* address = "http://example.invalid/$(touch${IFS}pwned);echo`id`";
    EXPECT_GT(Open("open", address), 32);
    EXPECT_EQ(opener.Opened(), std::string(address) + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    auto log = nrv::ReadShellRequests(0, 10);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].opened, address);
}

TEST(ShellExecute, LocalWebAgentAddressReachesThePortItServesOn) {
    nrvtest::TestMachine machine({"--open-urls"});
    FakeOpener opener;
    ASSERT_TRUE(nrv::PublishMachineWebAgentPort(40123));
    EXPECT_GT(Open("open", "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM"), 32);
    EXPECT_EQ(opener.Opened(), "http://127.0.0.1:40123/DMIAGENT/ALRTDIAG.HTM\n");
    auto log = nrv::ReadShellRequests(0, 10);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].file, "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM");
    EXPECT_EQ(log[0].opened, "http://127.0.0.1:40123/DMIAGENT/ALRTDIAG.HTM");
}

TEST(ShellExecute, MachineWithoutOpenerFailsTheRequest) {
    nrvtest::TestMachine machine({"--open-urls"});
    const std::string oldPath = std::getenv("PATH");
    auto empty = nrvtest::MakeTempDir("nopath");
    setenv("PATH", empty.c_str(), 1);
    std::intptr_t r = Open("open", "http://localhost/");
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(empty);
    EXPECT_EQ(r, SE_ERR_NOASSOC);
    auto log = nrv::ReadShellRequests(0, 10);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].result, SE_ERR_NOASSOC);
    EXPECT_EQ(log[0].opened, "");
}

TEST(ShellExecute, AnOpenerThatFailsFailsTheRequest) {
    nrvtest::TestMachine machine({"--open-urls"});
    FakeOpener opener(3);
    EXPECT_EQ(Open("open", "http://localhost/"), SE_ERR_NOASSOC);
    EXPECT_TRUE(opener.Ran());
    auto log = nrv::ReadShellRequests(0, 10);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].result, SE_ERR_NOASSOC);
    EXPECT_EQ(log[0].opened, "") << "no browser opened it";
}

TEST(ShellLogTool, PrintsTheRequestsInOrder) {
    nrvtest::TestMachine machine;
    Open("open", "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM");
    Open("edit", "http://x/");
    auto words = machine.Tool({"shell", "log"});
    ASSERT_EQ(words.exitCode, 0) << words.err;
    EXPECT_NE(words.out.find("#1 "), std::string::npos) << words.out;
    EXPECT_NE(words.out.find(
                  "\"open\" \"http://localhost:2301/DMIAGENT/ALRTDIAG.HTM\" show 5 -> 42 (done)"),
              std::string::npos)
        << words.out;
    EXPECT_NE(words.out.find("\"edit\" \"http://x/\" show 5 -> 31 (failed)"), std::string::npos)
        << words.out;
    auto json = machine.Tool({"shell", "log", "--json", "--since", "1"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    auto line = nlohmann::json::parse(json.out);
    EXPECT_EQ(line["record"], 2);
    EXPECT_EQ(line["operation"], "edit");
    EXPECT_EQ(line["result"], 31);
    EXPECT_EQ(machine.Tool({"shell"}).exitCode, 2);
    EXPECT_EQ(machine.Tool({"shell", "log", "--bogus"}).exitCode, 2);
}

// --follow prints what was there, then each request as the log takes it.
TEST(ShellLogTool, FollowPrintsNewRequestsAsTheyCome) {
    nrvtest::TestMachine machine;
    Open("open", "http://first/");
    nrvtest::FollowingTool follow(machine, {"shell", "log", "--follow", "--json"});
    EXPECT_EQ(nlohmann::json::parse(follow.NextLine())["file"], "http://first/");
    Open("open", "http://second/");
    auto second = nlohmann::json::parse(follow.NextLine());
    EXPECT_EQ(second["record"], 2);
    EXPECT_EQ(second["file"], "http://second/");
}

}  // namespace
