// An nrvmachine command (a machine program under `run`, or `listen`) in the background, with
// its streams kept, for end-to-end tests that talk to it while it runs.
#pragma once

#include <functional>
#include <optional>

#include "platform/include/user_messages.h"
#include "tests/support/background_program.h"
#include "tests/support/wait_until.h"

namespace nrvtest {

class BackgroundRun : public BackgroundProgram {
public:
    // Runs `nrvmachine --machine ROOT ARGS...`.
    BackgroundRun(const std::filesystem::path& machineRoot, const std::vector<std::string>& args)
        : BackgroundProgram(ToolCommand(machineRoot, args), Output::Files) {}
};

// Runs an nrvmachine command to its end (at most 20 s) while this thread's loop answers its
// windows, as their program's would: each message goes to DISPATCH, or is dispatched. Gives the
// exit code (-1 when it did not end) and its output and errors in OUT.
inline int RunToolWhilePumping(const std::filesystem::path& machineRoot,
                               const std::vector<std::string>& args, std::string& out,
                               const std::function<void(MSG&)>& dispatch = {}) {
    BackgroundRun run(machineRoot, args);
    std::optional<int> code;
    WaitUntil(
        [&] {
            MSG msg{};
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (dispatch)
                    dispatch(msg);
                else
                    DispatchMessage(&msg);
            }
            code = run.Wait(std::chrono::milliseconds(0));
            return code.has_value();
        },
        std::chrono::seconds(20));
    out = run.Out() + run.Err();
    return code.value_or(-1);
}

}  // namespace nrvtest
