// How the Linux hardware library runs smartctl: straight, never through a shell, with its
// arguments as they are, within a time limit, keeping only a usable report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "peers/hwlinux/reader/bounded_run.h"
#include "peers/hwlinux/reader/smart_source.h"
#include "tests/support/linux_fixture.h"

namespace {

using namespace std::chrono_literals;
using nrv::hwlinux::RunBounded;
using nrv::hwlinux::RunSmartctl;

class FakeSmartctl : public ::testing::Test {
protected:
    void SetUp() override { dir_ = nrvtest::MakeTempDir("nrv-smartctl"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A stand-in for smartctl that records its arguments, prints `output` and exits `status`.
    std::string Program(const std::string& output, int status) {
        std::ofstream(dir_ / "output", std::ios::binary) << output;
        const auto path = dir_ / "smartctl";
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "args").string()
                            << "'\ncat '" << (dir_ / "output").string() << "'\nexit " << status
                            << "\n";
        chmod(path.c_str(), 0755);
        return path.string();
    }
    std::string Args() const {
        std::ifstream in(dir_ / "args");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;
};

TEST_F(FakeSmartctl, AsksOneDeviceForItsWholeReportInJson) {
    const std::string report = nrvtest::ReadLinuxFixtureFile("desktop", "smartctl/sdb.json");
    auto output = RunSmartctl(Program(report, 8), "sdb", 10s);
    ASSERT_TRUE(output);
    EXPECT_EQ((*output)["serial_number"], "2212E6A1B0C4");
    EXPECT_EQ(Args(), "--json=c\n--all\n/dev/sdb\n");
}

TEST_F(FakeSmartctl, ReportsThatCannotServeAreDropped) {
    const std::string report = nrvtest::ReadLinuxFixtureFile("desktop", "smartctl/sda.json");
    struct Case {
        const char* what;
        std::string output;
        int status;
    } cases[] = {
        {"the command line was refused", report, 1},
        {"the device did not open", report, 2},
        {"not JSON", "smartctl: not a device\n", 0},
        {"JSON without a device", "{\"smartctl\": {}}", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(RunSmartctl(Program(c.output, c.status), "sda", 10s));
    }
    // Other status bits describe the drive; the report stands.
    EXPECT_TRUE(RunSmartctl(Program(report, 4 | 8 | 64), "sda", 10s));
}

TEST(BoundedRun, ArgumentsReachTheProgramAsTheyAre) {
    auto run = RunBounded({"/bin/echo", "a;b", "$(id)", "`id`", "*"}, 10s, 1024);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "a;b $(id) `id` *\n");
}

TEST(BoundedRun, ExitStatusAndSignals) {
    auto failed = RunBounded({"/bin/false"}, 10s, 1024);
    ASSERT_TRUE(failed.finished);
    EXPECT_EQ(failed.exitStatus, 1);
    auto killed = RunBounded({"/bin/sh", "-c", "kill -TERM $$"}, 10s, 1024);
    ASSERT_TRUE(killed.finished);
    EXPECT_EQ(killed.exitStatus, 128 + 15);
}

TEST(BoundedRun, AProgramPastItsLimitIsKilled) {
    auto run = RunBounded({"/bin/sleep", "600"}, 50ms, 1024);
    EXPECT_FALSE(run.finished);
}

TEST(BoundedRun, OutputIsCutAtItsLimit) {
    auto run = RunBounded({"/usr/bin/head", "-c", "100000", "/dev/zero"}, 10s, 1000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.output.size(), 1000u);
}

TEST(BoundedRun, AMissingProgramDoesNotRun) {
    EXPECT_FALSE(RunBounded({"/nonexistent/smartctl"}, 10s, 1024).finished);
    EXPECT_FALSE(RunBounded({}, 10s, 1024).finished);
}

}  // namespace
