// The mouse cursor: the machine's one position (platform/machine/cursor_position.h), kept on the
// screen; in the middle of the screen until something moves it.
#include <algorithm>

#include "platform/base/error_mapping.h"
#include "platform/include/dialogs.h"
#include "platform/include/menus.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/cursor_position.h"

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return nrv::ApiCall(nrv::ApiFamily::Other, FALSE, [&]() -> BOOL {
        *lpPoint = nrv::cursor::Position().value_or(
            POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2});
        return TRUE;
    });
}

BOOL SetCursorPos(int X, int Y) {
    POINT kept{std::clamp(X, 0, GetSystemMetrics(SM_CXSCREEN) - 1),
               std::clamp(Y, 0, GetSystemMetrics(SM_CYSCREEN) - 1)};
    return nrv::ApiCall(nrv::ApiFamily::Other, [&] { nrv::cursor::MoveTo(kept); }) ? TRUE : FALSE;
}

UINT GetDoubleClickTime() {
    return 500;  // the system's default
}
