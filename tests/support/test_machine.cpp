#include "tests/support/test_machine.h"

#include <unistd.h>

#include <stdlib.h>

#include <stdexcept>

#include "platform/machine/machine.h"
#include "tests/support/background_program.h"

namespace nrvtest {

std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::string base = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    return base;
}

CommandResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
    BackgroundProgram program(argv, BackgroundProgram::Output::Files, input);
    CommandResult r;
    r.exitCode = program.Wait();
    r.out = program.Out();
    r.err = program.Err();
    return r;
}

TestMachine::TestMachine(const std::vector<std::string>& initArgs) {
    // The tests' own programs and DLLs go into every test machine, also when a test program
    // runs outside CTest.
    setenv("NRV_TEST_PAYLOAD_DIR", NRV_TEST_PAYLOAD_DIR, 0);
    root_ = MakeTempDir("nrvmachine") / "machine";
    std::vector<std::string> argv = {NRVMACHINE_BIN, "init", root_.string()};
    argv.insert(argv.end(), initArgs.begin(), initArgs.end());
    CommandResult r = RunProgram(argv);
    if (r.exitCode != 0) throw std::runtime_error("nrvmachine init failed: " + r.err);
    Select();
}

TestMachine::~TestMachine() {
    Tool({"shutdown"});
    std::error_code ec;
    std::filesystem::remove_all(root_.parent_path(), ec);
}

CommandResult TestMachine::Tool(const std::vector<std::string>& args,
                                const std::string& input) const {
    return RunProgram(ToolCommand(root_, args), input);
}

void TestMachine::Select() const {
    nrv::Machine::Use(root_);
}

std::optional<CommandResult> RunAsAnotherUser(const std::vector<std::string>& argv) {
    if (geteuid() != 0) return std::nullopt;
    std::vector<std::string> full = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                     "--clear-groups", "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    return RunProgram(full);
}

}  // namespace nrvtest
