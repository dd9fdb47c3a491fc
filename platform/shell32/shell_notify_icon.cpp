#include "platform/include/shell_notify_icon.h"

#include <cstring>
#include <filesystem>

#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/include/processes.h"
#include "platform/include/user_windows.h"
#include "platform/machine/machine.h"
#include "platform/machine/notification_area.h"
#include "platform/machine/process_identity.h"
#include "platform/machine/screen_changes.h"
#include "platform/user32/painting/icons.h"

namespace {

nrv::tray::NotifyIcon IconOf(const NOTIFYICONDATA& data) {
    nrv::tray::NotifyIcon icon;
    icon.owner = data.hWnd;
    icon.id = data.uID;
    icon.pid = GetCurrentProcessId();
    icon.processStart = nrv::CurrentProcessKey().startTicks;
    if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) icon.icon = reinterpret_cast<std::uintptr_t>(data.hIcon);
    if (data.uFlags & NIF_TIP)
        icon.tip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip - 1));
    return icon;
}

// The icon's picture, for taskbars drawn by other processes (a display's tray among them), in a
// form that needs no drawing library: an icon in the tray costs its owner none.
void LeavePicture(const NOTIFYICONDATA& data) {
    auto file = nrv::tray::IconPictureFile(data.hWnd, data.uID);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    auto image = nrv::IconImage(data.hIcon);
    if (image && image->WritePam(file.string() + ".new"))
        std::filesystem::rename(file.string() + ".new", file, ec);
    else
        std::filesystem::remove(file, ec);
    nrv::NoteScreenChange();
}

bool ChangeArea(DWORD message, const NOTIFYICONDATA& data) {
    switch (message) {
        case NIM_ADD:
            if (!nrv::tray::AddIcon(IconOf(data))) return false;
            if (data.uFlags & NIF_ICON) LeavePicture(data);
            return true;
        case NIM_MODIFY:
            if (!nrv::tray::ModifyIcon(IconOf(data), data.uFlags)) return false;
            if (data.uFlags & NIF_ICON) LeavePicture(data);
            return true;
        default:
            return nrv::tray::DeleteIcon(data.hWnd, data.uID);
    }
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData) {
    return nrv::ApiCall(nrv::ApiFamily::Other, FALSE, [&]() -> BOOL {
        if (nrv::Machine::Current().Settings().platform == nrv::PlatformKind::Nt351) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return FALSE;
        }
        // The icon is named by window and id: a window already gone may still delete its own.
        if (!lpData ||
            (lpData->cbSize != NOTIFYICONDATA_V1_SIZE && lpData->cbSize != sizeof *lpData) ||
            dwMessage > NIM_DELETE || (dwMessage == NIM_ADD && !IsWindow(lpData->hWnd))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        SetLastError(ERROR_SUCCESS);
        return ChangeArea(dwMessage, *lpData) ? TRUE : FALSE;
    });
}
