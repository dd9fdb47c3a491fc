#include "platform/user32/windows/machine_events.h"

#include <set>
#include <vector>

#include "platform/include/user_messages.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/notification_area.h"
#include "platform/user32/windows/broadcast.h"
#include "platform/user32/windows/message_delivery.h"

namespace nrv {

// Every window is asked at once, and told at once, as a broadcast is: hung windows cost one
// time-out in all, not one each.
SessionEndOutcome PlaySessionEnd(bool logoff, bool shuttingDown) {
    SessionEndOutcome outcome;
    LPARAM reason = logoff ? static_cast<LPARAM>(ENDSESSION_LOGOFF) : 0;
    std::set<HWND> agreed;
    BroadcastOutcome asked =
        BroadcastSend(WM_QUERYENDSESSION, 0, reason, [&](HWND hwnd, LRESULT answer) {
            if (answer)
                agreed.insert(hwnd);
            else
                ++outcome.refused;
        });
    outcome.asked = asked.reached;
    outcome.ended = outcome.refused == 0 || shuttingDown;
    std::vector<desktop::TopLevelWindow> told;
    try {
        for (const auto& window : desktop::TopLevelWindows())
            if (agreed.count(window.hwnd)) told.push_back(window);
    } catch (const std::exception&) {
    }
    BroadcastOutcome ended;
    SendToEach(told, WM_ENDSESSION, outcome.ended ? TRUE : FALSE, reason, {}, ended);
    return outcome;
}

int PlayResume() {
    return BroadcastSend(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0).reached;
}

int PlayDeviceChange(const std::vector<WPARAM>& events) {
    int reached = 0;
    for (WPARAM event : events) reached = BroadcastSend(WM_DEVICECHANGE, event, 0).reached;
    return reached;
}

int PlayUserChanged() {
    return BroadcastSend(WM_USERCHANGED, 0, 0).reached;
}

int PlayTaskbarRestart() {
    tray::ForgetAllIcons();
    return BroadcastPost(RegisterWindowMessage("TaskbarCreated"), 0, 0).reached;
}

namespace {

// Shutting the machine down first ends the session, as Windows does, before the processes go.
const ShutdownStepRegistrar kSessionEnd(10, "session end", [](const MachineSetupOptions&) {
    PlaySessionEnd(false, true);
});

}  // namespace
}  // namespace nrv
