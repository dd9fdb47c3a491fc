#include "tests/support/background_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/test_machine.h"

namespace nrvtest {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv, Output output,
                                     const std::string& input) {
    dir_ = MakeTempDir("nrvprog");
    std::string inPath = (dir_ / "in").string(), outPath = (dir_ / "out").string(),
                errPath = (dir_ / "err").string();
    if (!input.empty()) std::ofstream(inPath, std::ios::binary) << input;
    int pipeFds[2] = {-1, -1};
    if (output == Output::Lines && pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Everything the child needs is made before the fork: after it, a child of a threaded test
    // may only call what is safe between fork and exec.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const char* inFile = input.empty() ? "/dev/null" : inPath.c_str();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(open(inFile, O_RDONLY | O_CLOEXEC), 0);
        if (output == Output::Lines) {
            dup2(pipeFds[1], 1);
        } else {
            dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 1);
            dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 2);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    if (output == Output::Lines) {
        close(pipeFds[1]);
        out_ = pipeFds[0];
    }
}

BackgroundProgram::~BackgroundProgram() {
    Kill();
    if (out_ >= 0) close(out_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void BackgroundProgram::Signal(int sig) const {
    kill(pid_, sig);
}

std::optional<std::string> BackgroundProgram::ReadLine(std::chrono::milliseconds patience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (out_ < 0 || left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;  // it closed its output
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

int BackgroundProgram::Wait() {
    if (!exitCode_) exitCode_ = WaitForExit(pid_);
    return *exitCode_;
}

std::optional<int> BackgroundProgram::Wait(std::chrono::milliseconds patience) {
    WaitUntil(
        [&] {
            int status = 0;
            if (exitCode_) return true;
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            exitCode_ = ExitCodeOf(status);
            return true;
        },
        patience);
    return exitCode_;
}

void BackgroundProgram::Kill() {
    if (exitCode_ || pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait();
}

std::string BackgroundProgram::Out() const {
    return ReadAll(dir_ / "out");
}

std::string BackgroundProgram::Err() const {
    return ReadAll(dir_ / "err");
}

std::vector<std::string> ToolCommand(const std::filesystem::path& machineRoot,
                                     const std::vector<std::string>& args) {
    std::vector<std::string> argv = {NRVMACHINE_BIN, "--machine", machineRoot.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return ExitCodeOf(status);
}

}  // namespace nrvtest
