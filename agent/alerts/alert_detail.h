// AlertDetail: the words that accompany one alert while it is dispatched (the lParam of
// "NRVALERT ALERT" points at it). Receivers copy what they need.
#pragma once

#include "platform/include/wintypes.h"

struct AlertDetail {
    // Which item the alert is about (forms in alert_locator.h). Pointer-sized because the cover
    // removal alert passes the address of its time value here; bit rules read the low 32 bits.
    DWORD_PTR locator = 0;
    // kSubKindIdeDrive or kSubKindScsiDrive for drive prediction alerts and the Ultra ATA
    // alert, the drive's new status byte for a SCSI status change, 0 otherwise.
    DWORD subKind = 0;
    // For SCSI drives: bus x 8 + controller. 0 otherwise.
    DWORD extra = 0;
};

inline constexpr DWORD kSubKindIdeDrive = 1;
inline constexpr DWORD kSubKindScsiDrive = 2;
