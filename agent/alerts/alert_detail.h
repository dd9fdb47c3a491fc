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

// The detail of the alert this thread is dispatching, while it sends "NRVALERT ALERT": the
// message's lParam is that address, which a receiver may read only when it is this one (any
// other program can send the message with whatever lParam it likes).
const AlertDetail* DispatchingAlertDetail();

class CAlertDispatchScope {
public:
    explicit CAlertDispatchScope(const AlertDetail* detail);
    ~CAlertDispatchScope();
    CAlertDispatchScope(const CAlertDispatchScope&) = delete;
    CAlertDispatchScope& operator=(const CAlertDispatchScope&) = delete;

private:
    const AlertDetail* previous_;
};
