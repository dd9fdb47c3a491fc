#include "platform/user32/windows/machine_events.h"

#include "platform/include/user_messages.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/notification_area.h"
#include "platform/user32/windows/broadcast.h"
#include "platform/user32/windows/message_delivery.h"

namespace nrv {

SessionEndOutcome PlaySessionEnd(bool logoff, bool shuttingDown) {
    SessionEndOutcome outcome;
    LPARAM reason = logoff ? static_cast<LPARAM>(ENDSESSION_LOGOFF) : 0;
    std::vector<desktop::TopLevelWindow> agreed;
    std::vector<desktop::TopLevelWindow> windows;
    try {
        windows = desktop::TopLevelWindows();
    } catch (const std::exception&) {
    }
    for (const auto& window : windows) {
        LRESULT answer = 0;
        if (SendToTopLevel(window, WM_QUERYENDSESSION, 0, reason, &answer) != Delivery::Done)
            continue;
        ++outcome.asked;
        if (answer)
            agreed.push_back(window);
        else
            ++outcome.refused;
    }
    outcome.ended = outcome.refused == 0 || shuttingDown;
    for (const auto& window : agreed) {
        LRESULT ignored = 0;
        SendToTopLevel(window, WM_ENDSESSION, outcome.ended ? TRUE : FALSE, reason, &ignored);
    }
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
