// The machine's desktop tables, shared by every process of the machine: registered window
// messages, the top-level windows with the process and thread that own them, the Z order and the
// foreground window, and the counter from which window handles are drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv::desktop {

struct TopLevelWindow {
    HWND hwnd = nullptr;
    DWORD pid = 0;
    std::int64_t processStart = 0;  // the process's start time (process_identity.h): with the pid,
                                    // it names one process even after the pid is reused
    DWORD tid = 0;
    std::string endpoint;  // where the owning process receives messages (message_endpoint.h)
    std::string className;
    std::string title;
    bool visible = false;
    bool topmost = false;
    HWND owner = nullptr;   // the top-level window that owns it, null when none
    bool disabled = false;  // WS_DISABLED: it takes no input
    bool caption = false;   // it has a caption (WS_CAPTION)
};

// The number of a registered message (0xC000..0xFFFF), the same for a name in any letter case;
// 0 with the last error set when the name is empty or the numbers are used up.
UINT RegisterMessageName(const std::string& name);
// The name a registered message was first registered with; false when the number is not one.
bool RegisteredMessageName(UINT message, std::string& name);

// A window handle no other window of the machine has had.
HWND AllocateWindowHandle();

void AddTopLevel(const TopLevelWindow& window);
void RemoveTopLevel(HWND hwnd);
// What a window's own process changes of what others see of it, written in one step.
struct TopLevelFacts {
    std::string title;
    bool visible = false;
    bool disabled = false;
    bool caption = false;
    bool operator==(const TopLevelFacts&) const = default;
};
void SetTopLevelFacts(HWND hwnd, const TopLevelFacts& facts);
// Moves a window to the top of its band; `topmost` moves it into or out of the top-most band.
void RaiseTopLevel(HWND hwnd, std::optional<bool> topmost = std::nullopt);
void LowerTopLevel(HWND hwnd);
// Raises the windows in one step, in the order given (the last ends on top), each into the
// top-most band or out of it.
void RaiseTopLevels(const std::vector<std::pair<HWND, bool>>& bottomToTop);

// The top-level windows of live processes (by pid and start time), top-most band first, each band
// from the top of the Z order down. Windows of processes found dead are dropped on the way.
std::vector<TopLevelWindow> TopLevelWindows();
std::optional<TopLevelWindow> FindTopLevel(HWND hwnd);
// Among ALL (as TopLevelWindows gives them), the highest shown, enabled window that WINDOW owns,
// directly or through others: the one that takes the input while WINDOW is disabled. Null when
// there is none.
const TopLevelWindow* TakingInputFor(HWND window, const std::vector<TopLevelWindow>& all);
// Drops every window of thread TID of process PID, on a connection of its own: for the end of a
// thread, whose own connection may be gone by then.
void RemoveThreadWindows(DWORD pid, DWORD tid);
// Drops every window of a process that is gone (found so by a failed delivery), named by its pid
// and start time, so a later process with the same pid keeps its own.
void DropProcess(DWORD pid, std::int64_t processStart);

void SetForeground(HWND hwnd);
HWND Foreground();

}  // namespace nrv::desktop
