#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "platform/setup/machine_install.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// A payload folder of its own, selected for the machines the test makes.
class Installer : public ::testing::Test {
protected:
    void MakePayload(const fs::path& dir) {
        payload_ = dir;
        fs::create_directories(payload_ / "subfolder");
        for (const char* name : {"NRVALERT.EXE", "TOOL.EXE"}) {
            std::ofstream(payload_ / name) << name;
            fs::permissions(payload_ / name,
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        }
        std::ofstream(payload_ / "Peer.Dll") << "peer";
        std::ofstream(payload_ / "subfolder" / "IGNORED.DLL") << "x";
        setenv("NRV_PAYLOAD_DIR", payload_.c_str(), 1);
    }
    void TearDown() override {
        setenv("NRV_PAYLOAD_DIR", NRV_PAYLOAD_DIR, 1);
        std::error_code ec;
        if (!payload_.empty()) fs::remove_all(payload_, ec);
    }
    static fs::path Host(const std::string& windowsPath) {
        fs::path host;
        EXPECT_EQ(nrv::ResolveWindowsPath(windowsPath, host), ERROR_SUCCESS);
        return host;
    }
    fs::path payload_;
};

TEST_F(Installer, PlacesTheAgentByPlatformAndEverythingElseInTheSystemDirectory) {
    MakePayload(nrvtest::MakeTempDir("nrvpayload"));
    struct Case {
        const char* kind;
        const char* agent;   // where the agent is, under its exact name
        const char* absent;  // where it is not
    } cases[] = {{"nt4", "WINNT/System32/NRVALERT.EXE", "WINNT/NrvAlert.exe"},
                 {"win95", "WINDOWS/NrvAlert.exe", "WINDOWS/SYSTEM/NRVALERT.EXE"}};
    for (const auto& c : cases) {
        nrvtest::TestMachine m({"--platform", c.kind});
        const fs::path drive = m.Root() / "drive_c";
        const fs::path agent = drive / c.agent;
        ASSERT_TRUE(fs::is_regular_file(agent)) << c.kind;
        EXPECT_FALSE(fs::exists(drive / c.absent)) << c.kind;
        EXPECT_TRUE(fs::equivalent(agent, payload_ / "NRVALERT.EXE")) << c.kind;  // hard link
        EXPECT_EQ(fs::status(agent).permissions(),
                  fs::status(payload_ / "NRVALERT.EXE").permissions());
        const auto& system = nrv::Machine::Current().Settings().systemDirectory;
        EXPECT_TRUE(fs::is_regular_file(Host(system + "\\TOOL.EXE"))) << c.kind;
        EXPECT_TRUE(fs::is_regular_file(Host(system + "\\Peer.Dll"))) << c.kind;
        EXPECT_FALSE(fs::exists(Host(system + "\\IGNORED.DLL"))) << c.kind;
    }
}

TEST_F(Installer, CopiesKeepingTheModeAcrossFileSystems) {
    struct stat shm {
    }, tmp{};
    const fs::path tmpDir = fs::temp_directory_path();
    if (stat("/dev/shm", &shm) != 0 || stat(tmpDir.c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system beside " << tmpDir;
    MakePayload(fs::path("/dev/shm") / ("nrvpayload-" + std::to_string(getpid())));
    nrvtest::TestMachine m({"--platform", "nt4"});
    const fs::path agent = Host("C:\\WINNT\\System32\\NRVALERT.EXE");
    ASSERT_TRUE(fs::is_regular_file(agent));
    EXPECT_FALSE(fs::equivalent(agent, payload_ / "NRVALERT.EXE"));
    EXPECT_EQ(fs::status(agent).permissions(), fs::status(payload_ / "NRVALERT.EXE").permissions());
    std::ifstream in(agent);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "NRVALERT.EXE");
}

TEST_F(Installer, InitFailsWithoutAPayloadFolder) {
    setenv("NRV_PAYLOAD_DIR", "/nonexistent/payload", 1);
    auto dir = nrvtest::MakeTempDir("nrvnopayload");
    auto r = nrvtest::RunProgram({NRVMACHINE_BIN, "init", (dir / "m").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("no payload folder"), std::string::npos) << r.err;
    fs::remove_all(dir);
}

TEST(InstalledPath, FollowsThePlatformKind) {
    struct Case {
        nrv::PlatformKind kind;
        const char* file;
        const char* path;
    } cases[] = {
        {nrv::PlatformKind::Nt4, "nrvalert.exe", "C:\\WINNT\\System32\\NRVALERT.EXE"},
        {nrv::PlatformKind::Nt351, "NRVALERT.EXE", "C:\\WINNT\\System32\\NRVALERT.EXE"},
        {nrv::PlatformKind::Win2000, "NRVHCI.DLL", "C:\\WINNT\\System32\\NRVHCI.DLL"},
        {nrv::PlatformKind::Win95, "NRVALERT.EXE", "C:\\WINDOWS\\NrvAlert.exe"},
        {nrv::PlatformKind::Win98, "NrvAlert.Exe", "C:\\WINDOWS\\NrvAlert.exe"},
        {nrv::PlatformKind::Win98, "NrvEvnt.Dll", "C:\\WINDOWS\\SYSTEM\\NrvEvnt.Dll"},
        // The SNMP agent of Windows 95/98 lives in the Windows directory, NT's service in System32.
        {nrv::PlatformKind::Win95, "SNMP.EXE", "C:\\WINDOWS\\SNMP.EXE"},
        {nrv::PlatformKind::Nt4, "SNMP.EXE", "C:\\WINNT\\System32\\SNMP.EXE"},
        {nrv::PlatformKind::Win98, "TESTVER.DLL", "C:\\WINDOWS\\SYSTEM\\TESTVER.DLL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nrv::InstalledPath(c.file, nrv::MachineSettings::Defaults(c.kind)), c.path)
            << c.file;
}

}  // namespace
