// nrvmachine service-unit: the systemd unit that boots the machine with the host and shuts it
// down with it, read back by systemd's own checker where the host has it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ServiceUnit, BootsAndShutsDownTheMachineAndPassesSystemdsCheck) {
    nrvtest::TestMachine m;
    const auto dir = nrvtest::MakeTempDir("nrv-unit");
    // One round makes a system unit, the other a user unit with --user; the trace names the round
    // in a failure.
    for (const bool user : {false, true}) {
        SCOPED_TRACE(user ? "user unit" : "system unit");
        const auto path = dir / (user ? "nrv-user-pc.service" : "nrv-pc.service");
        std::vector<std::string> args = {"service-unit", path.stem().string(), "--output",
                                         path.string()};
        if (user) args.push_back("--user");
        const auto made = m.Tool(args);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const std::string systemctl = user ? "systemctl --user" : "systemctl";
        // The unit is enabled by the file's stem, so the user round expects "systemctl --user
        // enable --now nrv-user-pc.service".
        EXPECT_TRUE(Contains(made.out, systemctl + " daemon-reload && " + systemctl +
                                           " enable --now " + path.stem().string() + ".service"))
            << made.out;
        const std::string unit = nrvtest::ReadFileText(path);
        const std::string machine = "--machine \"" + m.Root().string() + "\"";
        // The line break in the search makes "boot", and below it "shutdown", the last word of its
        // line: no further argument may follow.
        EXPECT_TRUE(Contains(unit, machine + " boot\n")) << unit;
        EXPECT_TRUE(Contains(unit, machine + " shutdown\n")) << unit;
        // Without this, systemd counts a service as stopped once its start command ends, and would
        // run the stop command right after the boot.
        EXPECT_TRUE(Contains(unit, "RemainAfterExit=yes\n"));
        EXPECT_TRUE(
            Contains(unit, user ? "WantedBy=default.target\n" : "WantedBy=multi-user.target\n"));
        // The leading line break ties the match to the start of a line. Only the system unit names
        // an account, as a user's service manager already runs as that user.
        EXPECT_EQ(Contains(unit, "\nUser="), !user);
        // A host without the checker skips only this last part; the text checks above have already
        // run for this round.
        if (!std::filesystem::exists("/usr/bin/systemd-analyze")) continue;
        std::vector<std::string> verify = {"/usr/bin/systemd-analyze", "verify"};
        if (user) verify.push_back("--user");
        verify.push_back(path.string());
        const auto checked = nrvtest::RunProgram(verify);
        // systemd-analyze also reports the host's own units' faults; only this unit's count.
        EXPECT_FALSE(Contains(checked.out + checked.err, path.filename().string()))
            << checked.out << checked.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(ServiceUnit, RefusesNamesThatAreNoUnitNames) {
    nrvtest::TestMachine m;
    // Empty, with a slash, with a space, with a semicolon: each is refused with exit code 2.
    // Output goes to /dev/null, so the test leaves no unit file behind.
    for (const std::string name : {"", "a/b", "two words", "x;y"}) {
        const auto r = m.Tool({"service-unit", name, "--output", "/dev/null"});
        EXPECT_EQ(r.exitCode, 2) << name;
    }
}

}  // namespace
