// The machine's own events, sent to every top-level window of the machine as Windows sends them:
// the end of the session, resume from suspend, device changes and a change of user.
#pragma once

#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

struct SessionEndOutcome {
    int asked = 0;    // windows that answered WM_QUERYENDSESSION
    int refused = 0;  // of those, the ones that answered FALSE
    bool ended = false;
};

// WM_QUERYENDSESSION to every window, then WM_ENDSESSION: TRUE to all when none refused, else
// FALSE to those that agreed (the session goes on). `logoff` sets ENDSESSION_LOGOFF in lParam.
// With `shuttingDown` the machine goes down regardless: the windows that agreed get TRUE.
SessionEndOutcome PlaySessionEnd(bool logoff, bool shuttingDown);
// WM_POWERBROADCAST with PBT_APMRESUMESUSPEND.
int PlayResume();
// WM_DEVICECHANGE with each event in turn (DBT_*); lParam is 0, no device record crosses.
int PlayDeviceChange(const std::vector<WPARAM>& events);
// WM_USERCHANGED.
int PlayUserChanged();
// A taskbar restart: the notification area forgets every icon, then "TaskbarCreated" is posted to
// every top-level window, so that programs can add their icons again.
int PlayTaskbarRestart();

}  // namespace nrv
