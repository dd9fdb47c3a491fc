#include "tests/support/test_machine.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/machine/machine.h"

namespace nrvtest {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::string base = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    return base;
}

CommandResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
    auto dir = MakeTempDir("nrvrun");
    auto inPath = dir / "in", outPath = dir / "out", errPath = dir / "err";
    std::ofstream(inPath, std::ios::binary) << input;
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    CommandResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    std::filesystem::remove_all(dir);
    return r;
}

TestMachine::TestMachine(const std::vector<std::string>& initArgs) {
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
    std::vector<std::string> argv = {NRVMACHINE_BIN, "--machine", root_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input);
}

void TestMachine::Select() const {
    nrv::Machine::Use(root_);
}

}  // namespace nrvtest
