// The alert catalogue: per AlertType the channels, locator and SNMP value it is raised with, and
// per local alert window the mask bit, custom text value, title and default step strings.
#pragma once

#include <span>

#include "agent/alerts/alert_channels.h"
#include "agent/alerts/local_alert_mask.h"
#include "platform/include/wintypes.h"

// What an alert's locator holds (alert_locator.h packs and reads the drive and monitor forms).
enum class LocatorForm {
    kZero,           // always 0
    kDrive,          // an IDE or a SCSI drive, by sub-kind
    kScsiDrive,      // a SCSI drive; controller and bus in extra
    kIdeDrive,       // an IDE drive
    kEccItem,        // the memory item index, or kEccModuleUnknown
    kMonitor,        // monitor index x 65536 + condition code
    kIndex,          // the CPU, battery or PC Card slot index
    kSocketMask,     // bit n = memory socket n changed
    kTimeReference,  // address of the 32-bit cover-removal time, valid during the dispatch
};

// What the SNMP channel receives as its second argument.
enum class SnmpValueForm {
    kZero,                  // always 0
    kLocator,               // the locator
    kScsiStatus,            // MakeScsiStatusSnmpValue
    kMonitorIndex,          // the monitor index alone
    kIndex,                 // the CPU, battery or PC Card slot index
    kChangeSummaryAddress,  // address of the memory change summary text, valid during the dispatch
};

struct AlertCodeInfo {
    DWORD code;
    const char* meaning;              // for diagnostics, not shown to users
    bool raised;                      // false for the unused codes 4 and 13
    AlertChannels channels;           // for IDE drives and every other item
    AlertChannels scsiDriveChannels;  // for a SCSI drive (sub-kind 2); differs for codes 0, 1
    LocatorForm locator;
    SnmpValueForm snmpValue;
};

// One kind of local alert window, in the order the alert settings page lists them.
struct LocalAlertInfo {
    DWORD code;
    DWORD subKind;  // the sub-kind the window needs, or kAnySubKind
    LocalAlertMask maskBit;
    const char* customTextValue;  // settings value with the user's recommended actions
    UINT titleId;                 // string listed on the alert settings page
    UINT firstStepId;             // heading of the default recommended actions
    UINT lastStepId;              // last default step
};

inline constexpr DWORD kAnySubKind = 0xFFFFFFFF;

// Codes 0..23; null for any other code.
const AlertCodeInfo* FindAlertCode(DWORD code);

// The fifteen local alert windows, by title 5100 to 5114.
std::span<const LocalAlertInfo> LocalAlertCatalogue();
// The window an alert opens, or null when the code (with this sub-kind) never opens one.
const LocalAlertInfo* FindLocalAlert(DWORD code, DWORD subKind);
const LocalAlertInfo* FindLocalAlertByTitle(UINT titleId);

// True when the mask lets the alert open its local window: the master switch and its own bit.
bool IsLocalAlertEnabled(LocalAlertMask mask, DWORD code, DWORD subKind);
