#include "tests/support/background_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/test_machine.h"

namespace nrvtest {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

BackgroundRun::BackgroundRun(const std::filesystem::path& machineRoot,
                             const std::vector<std::string>& args) {
    dir_ = MakeTempDir("nrvbg");
    std::vector<std::string> argv = {NRVMACHINE_BIN, "--machine", machineRoot.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open((dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((dir_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        execv(cargs[0], cargs.data());
        _exit(127);
    }
}

BackgroundRun::~BackgroundRun() {
    Kill();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::optional<int> BackgroundRun::Wait(double seconds) {
    if (exitCode_) return exitCode_;
    WaitUntil(seconds, [&] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    });
    return exitCode_;
}

void BackgroundRun::Kill() {
    if (exitCode_ || pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exitCode_ = 128 + SIGKILL;
}

std::string BackgroundRun::Out() const {
    return ReadFile(dir_ / "out");
}
std::string BackgroundRun::Err() const {
    return ReadFile(dir_ / "err");
}

bool WaitUntil(double seconds, const std::function<bool()>& ready) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace nrvtest
