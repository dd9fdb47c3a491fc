// A machine made for one test in a fresh temporary directory, selected for this process.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nrvtest {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments, waits for it and captures its streams. `input` goes to stdin.
CommandResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "");
// Runs the program as another user of the host, "nobody"; nullopt when the tests do not run as
// root, who alone can.
std::optional<CommandResult> RunAsAnotherUser(const std::vector<std::string>& argv);

class TestMachine {
public:
    // `initArgs` are extra `nrvmachine init` options, e.g. {"--platform", "win95"}.
    explicit TestMachine(const std::vector<std::string>& initArgs = {});
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Runs `nrvmachine --machine ROOT ARGS...`.
    CommandResult Tool(const std::vector<std::string>& args, const std::string& input = "") const;
    // Selects this machine again (after another was used).
    void Select() const;

private:
    std::filesystem::path root_;
};

// A fresh empty temporary directory, removed by the caller.
std::filesystem::path MakeTempDir(const std::string& prefix);

}  // namespace nrvtest
