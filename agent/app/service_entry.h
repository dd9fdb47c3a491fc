// The service side of the NT start: the entry routine the application object runs on a thread of
// its own (no argument: the service control dispatcher) or for the install and remove commands.
#pragma once

#include "platform/include/wintypes.h"

// With no argument (null) this becomes the dispatcher thread's body; with "install" or
// "uninstall" it runs that command and returns.
void ServiceEntry(LPCSTR argument);

// A thread procedure running ServiceEntry with no argument.
DWORD WINAPI ServiceDispatcherThread(LPVOID);
