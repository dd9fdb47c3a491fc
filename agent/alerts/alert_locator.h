// The forms of an alert's locator and extra word for drives, monitors and memory items, and the
// SCSI status value: how the pollers pack them and how the channels and dialogs read them back.
#pragma once

#include "agent/alerts/alert_detail.h"
#include "platform/include/wintypes.h"

// Bits 0-25 of a drive locator: bit n = the logical drive with letter 'A' + n.
inline constexpr DWORD kLocatorLetterMaskBits = 0x3FFFFFF;
// The locator of an ECC alert whose module the library could not identify.
inline constexpr DWORD kEccModuleUnknown = 0xFFFFFFFF;

// The 32 bits that bit rules apply to; the rest of the word only ever carries an address.
constexpr DWORD LocatorBits(DWORD_PTR locator) {
    return static_cast<DWORD>(locator);
}

// IDE drive: drive index in bits 26-31, drive-letter mask in bits 0-25.
constexpr DWORD MakeIdeDriveLocator(DWORD driveIndex, DWORD letterMask) {
    return (driveIndex << 26) | (letterMask & kLocatorLetterMaskBits);
}

// SCSI drive: (LUN x 8 OR target) in bits 26-31, drive-letter mask in bits 0-25. Readers take
// the target from bits 26-28, so targets 8..15 overlap the LUN.
constexpr DWORD MakeScsiDriveLocator(DWORD target, DWORD lun, DWORD letterMask) {
    return (((lun * 8) | target) << 26) | (letterMask & kLocatorLetterMaskBits);
}

// The extra word of a SCSI drive alert.
constexpr DWORD MakeScsiDriveExtra(DWORD bus, DWORD controller) {
    return bus * 8 + controller;
}

// Monitor: monitor index x 65536 + condition code (1, 2, 4, 8, 16 or 32).
constexpr DWORD MakeMonitorLocator(DWORD monitor, DWORD conditionCode) {
    return monitor * 65536 + conditionCode;
}

// The SNMP value of a SCSI status change.
constexpr DWORD MakeScsiStatusSnmpValue(DWORD target, DWORD bus, DWORD controller, DWORD status) {
    return (target << 24) + (bus << 16) + (controller << 8) + status;
}

// Bits 26-28: the IDE drive index, or the SCSI target.
constexpr DWORD DriveIndexOf(DWORD_PTR locator) {
    return (LocatorBits(locator) >> 26) & 7;
}
constexpr DWORD ScsiTargetOf(DWORD_PTR locator) {
    return (LocatorBits(locator) >> 26) & 7;
}
constexpr DWORD ScsiLunOf(DWORD_PTR locator) {
    return (LocatorBits(locator) >> 29) & 7;
}
constexpr DWORD DriveLetterMaskOf(DWORD_PTR locator) {
    return LocatorBits(locator) & kLocatorLetterMaskBits;
}
constexpr DWORD ScsiControllerOf(DWORD extra) {
    return extra & 7;
}
constexpr DWORD ScsiBusOf(DWORD extra) {
    return (extra >> 3) & 7;
}

// The packed address that CScsiDriveInfo::Query takes, from a SCSI drive alert's detail:
// controller x 512 + bus x 64 + target x 8 + LUN.
constexpr DWORD PackedScsiAddressOf(const AlertDetail& detail) {
    return ScsiControllerOf(detail.extra) * 512 + ScsiBusOf(detail.extra) * 64 +
           ScsiTargetOf(detail.locator) * 8 + ScsiLunOf(detail.locator);
}
