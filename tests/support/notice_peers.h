// The exports of NRVAGENT.DLL and NRVDMIEV.DLL from the build's payload folder, for tests that
// make the calls the agent makes and look at what was recorded.
#pragma once

#include "platform/include/wintypes.h"
#include "tests/support/payload_library.h"

namespace nrvtest {

using SnmpExtensionNotifyFn = BOOL (*)(DWORD alertType, DWORD_PTR snmpValue);
using NrvGenericTrapFn = BOOL (*)(LPCSTR text);
using SendDmiEventFn = BOOL (*)(DWORD alertType, DWORD argument);

struct NoticePeers {
    PayloadLibrary agent{"NRVAGENT.DLL"};
    PayloadLibrary dmi{"NRVDMIEV.DLL"};
    SnmpExtensionNotifyFn notify = agent.Export<SnmpExtensionNotifyFn>("SnmpExtensionNotify");
    NrvGenericTrapFn trap = agent.Export<NrvGenericTrapFn>("NrvGenericTrap");
    SendDmiEventFn send = dmi.Export<SendDmiEventFn>("SendDmiEvent");
};

}  // namespace nrvtest
