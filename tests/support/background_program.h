// The one way the tests start a program: its standard input from a given text (or nothing), its
// standard output either read line by line as it comes or, with its standard error, kept in files
// read once it has ended. Killed, if still running, when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/wait_until.h"

namespace nrvtest {

class BackgroundProgram {
public:
    enum class Output {
        Lines,  // standard output on a pipe for ReadLine; standard error stays the test's
        Files,  // standard output and error in files, for Out() and Err()
    };

    explicit BackgroundProgram(const std::vector<std::string>& argv, Output output = Output::Lines,
                               const std::string& input = "");
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int sig) const;

    // The next line of its standard output, waiting at most `patience` of real time; nullopt
    // when none comes or it closed its output.
    std::optional<std::string> ReadLine(
        std::chrono::milliseconds patience = std::chrono::seconds(10));

    // Its exit code (128 + signal when a signal ended it): once it has ended, or, with a
    // patience, nullopt when it has not ended within that much real time.
    int Wait();
    std::optional<int> Wait(std::chrono::milliseconds patience);
    void Kill();

    std::string Out() const;
    std::string Err() const;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::optional<int> exitCode_;
    std::filesystem::path dir_;
    std::string buffer_;
};

// The command line of `nrvmachine --machine ROOT ARGS...`.
std::vector<std::string> ToolCommand(const std::filesystem::path& machineRoot,
                                     const std::vector<std::string>& args);

// Waits for a child process to end: its exit code, or 128 + the signal that ended it.
int WaitForExit(pid_t pid);

}  // namespace nrvtest
