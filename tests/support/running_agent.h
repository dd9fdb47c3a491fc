// The agent program running on a test machine, as the end-to-end tests start, watch and close
// it; and the JSON lines that nrvmachine's following tools print.
#pragma once

#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace nrvtest {

constexpr std::chrono::seconds kAgentPatience{20};  // bound on every wait for the agent

inline std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The lines whose members include every member of `wanted`.
inline std::vector<nlohmann::json> Matching(const std::vector<nlohmann::json>& lines,
                                            const nlohmann::json& wanted) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& line : lines) {
        bool all = true;
        for (const auto& [key, value] : wanted.items())
            all = all && line.value(key, nlohmann::json()) == value;
        if (all) found.push_back(line);
    }
    return found;
}

class RunningAgent {
public:
    explicit RunningAgent(const TestMachine& m)
        : m_(m),
          run_(ToolCommand(m.Root(), {"run", "NRVALERT.EXE", "/EXE"}),
               BackgroundProgram::Output::Files) {}
    // The agent started by another command line that ends up running it (a wrapper).
    RunningAgent(const TestMachine& m, const std::vector<std::string>& argv)
        : m_(m), run_(argv, BackgroundProgram::Output::Files) {}
    ~RunningAgent() {
        // `run` waits in a process of its own: the agent is closed the way it is asked to close,
        // and killed only when it does not.
        m_.Tool({"post", "NRVALERT: Close", "0", "0"});
        if (!run_.Wait(kAgentPatience) && pid_ > 0) kill(pid_, SIGKILL);
    }
    RunningAgent(const RunningAgent&) = delete;
    RunningAgent& operator=(const RunningAgent&) = delete;

    // Waits until the monitor window exists; false when the agent ended or never made it.
    bool WaitForWindow() {
        return WaitUntil(
            [&] {
                for (const nlohmann::json& w : JsonLines(m_.Tool({"windows", "--json"}).out)) {
                    if (w["title"] == "NRVAlert") {
                        pid_ = w["pid"].get<int>();
                        return true;
                    }
                }
                return false;
            },
            kAgentPatience);
    }
    std::string Err() const { return run_.Err(); }

private:
    const TestMachine& m_;
    BackgroundProgram run_;
    int pid_ = -1;
};

}  // namespace nrvtest
