// The traps of NRVAGENT.DLL: one enterprise-specific trap per alert, the alert type as its
// specific code, with the alert's SNMP value and text (peers/snmp/NORVEL-ALERT-MIB.txt).
#pragma once

#include <array>
#include <string>

#include "peers/notices_store/notice.h"
#include "peers/snmpagent/snmp_extension_api.h"

namespace nrvagent {

// 1.3.6.1.4.1.32473 is the enterprise number set aside for documentation; the alert traps are
// its subtree 1.3.6.1.4.1.32473.7.
inline constexpr std::array<UINT, 8> kAlertTrapsOid = {1, 3, 6, 1, 4, 1, 32473, 7};
inline constexpr std::array<UINT, 11> kAlertValueOid = {1, 3, 6, 1, 4, 1, 32473, 7, 1, 1, 0};
inline constexpr std::array<UINT, 11> kAlertTextOid = {1, 3, 6, 1, 4, 1, 32473, 7, 1, 2, 0};
// The test trap of the settings console.
inline constexpr LONG kTestTrap = 100;

// The trap a notice becomes: its specific code, the value (low 32 bits; 0 where the value is the
// address of the text) and the text (UTF-8, as the record keeps it; empty without one). A notice
// of the DMI channel is no trap.
struct AlertTrap {
    LONG specific = 0;
    DWORD value = 0;
    std::string text;
};
bool TrapOfNotice(const nrvpeer::Notice& notice, AlertTrap& trap);

}  // namespace nrvagent
