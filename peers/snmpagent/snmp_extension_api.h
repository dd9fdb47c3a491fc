// The SNMP extension agent interface between the SNMP agent (SNMP.EXE) and an extension agent
// DLL: the types of the traps it hands over and the exports the agent looks up by name.
#pragma once

#include "platform/include/wintypes.h"

namespace snmpext {

struct AsnObjectIdentifier {
    UINT idLength;
    UINT* ids;
};

struct AsnOctetString {
    BYTE* stream;
    UINT length;
    BOOL dynamic;
};

// The ASN.1 types a trap's variables carry here.
constexpr BYTE kAsnInteger32 = 0x02, kAsnOctetString = 0x04, kAsnObjectIdentifier = 0x06,
               kAsnGauge32 = 0x42, kAsnTimeticks = 0x43;

struct AsnAny {
    BYTE asnType;
    union {
        LONG number;
        DWORD unsigned32;
        AsnOctetString string;
        AsnObjectIdentifier object;
    } asnValue;
};

struct SnmpVarBind {
    AsnObjectIdentifier name;
    AsnAny value;
};

struct SnmpVarBindList {
    SnmpVarBind* list;
    UINT len;
};

// SnmpExtensionInit(uptime reference, where to store the trap event, where to store the first
// supported region): the agent waits on the event and then calls SnmpExtensionTrap until it
// returns FALSE. What SnmpExtensionTrap hands over stays valid until its next call.
using SnmpExtensionInitProc = BOOL(WINAPI*)(DWORD uptimeReference, HANDLE* trapEvent,
                                            AsnObjectIdentifier* supportedRegion);
using SnmpExtensionTrapProc = BOOL(WINAPI*)(AsnObjectIdentifier* enterprise, LONG* genericTrap,
                                            LONG* specificTrap, DWORD* timeStamp,
                                            SnmpVarBindList* variables);

constexpr LONG kEnterpriseSpecificTrap = 6;

}  // namespace snmpext
