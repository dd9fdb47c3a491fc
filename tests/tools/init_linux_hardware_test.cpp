// nrvmachine init --hardware linux[:ROOT]: the machine gets the hardware library for Linux
// machines, reading ROOT; a root that is not a Linux machine's fails the init.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/hardware_description.h"
#include "tests/support/linux_fixture.h"
#include "tests/support/test_machine.h"

namespace {

nrvtest::CommandResult Init(const std::filesystem::path& dir, const std::string& hardware) {
    return nrvtest::RunProgram({NRVMACHINE_BIN, "init", dir.string(), "--hardware", hardware});
}

TEST(InitLinuxHardware, InstallsTheLinuxLibraryAndLeavesThePayloadAlone) {
    const auto payload = std::filesystem::path(NRV_PAYLOAD_DIR);
    const std::string described = nrvtest::ReadFileText(payload / "NRVHCI.DLL");
    nrvtest::TestMachine m(
        {"--hardware", "linux:" + nrvtest::LinuxFixturePath("desktop").string()});
    EXPECT_EQ(nrvtest::ReadFileText(m.Root() / "drive_c/WINNT/System32/NRVHCI.DLL"),
              nrvtest::ReadFileText(payload / "linux/NRVHCI.DLL"));
    EXPECT_EQ(nrvtest::ReadFileText(payload / "NRVHCI.DLL"), described);
    EXPECT_NE(nrvtest::ReadFileText(m.Root() / "hardware-linux.json")
                  .find("tests/fixtures/linux/desktop"),
              std::string::npos);
}

TEST(InitLinuxHardware, LinuxAloneIsThisMachine) {
    nrvtest::TestMachine m({"--hardware", "linux"});
    EXPECT_EQ(nlohmann::json::parse(nrvtest::ReadFileText(m.Root() / "hardware-linux.json")),
              nlohmann::json({{"root", "/"}}));
}

TEST(InitLinuxHardware, RootsThatAreNotLinuxMachinesFail) {
    const auto dir = nrvtest::MakeTempDir("nrv-init-linux");
    struct Case {
        std::string option, reason;
    } cases[] = {
        {"linux:", "needs a root folder"},
        {"linux:/nonexistent/machine", "/nonexistent/machine"},
        {"linux:" + dir.string(), "has no sys folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        auto r = Init(dir / "machine", c.option);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "machine" / "hardware-linux.json"));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
