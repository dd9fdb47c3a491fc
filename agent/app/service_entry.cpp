#include "agent/app/service_entry.h"

// The machine has no service control manager yet: connecting to it fails, as it does for a
// process the control manager did not start, so the service main routine never begins and the
// application object gives up after its wait. Installing and removing the service need the
// control manager too, so those commands have nothing to do until it exists.
void ServiceEntry(LPCSTR) {}

DWORD WINAPI ServiceDispatcherThread(LPVOID) {
    ServiceEntry(nullptr);
    return 0;
}
