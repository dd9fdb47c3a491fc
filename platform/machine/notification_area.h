// The taskbar's notification area of the machine's desktop: the icons programs put there, kept in
// the machine database "tray" so that every process (and nrvmachine tray) sees them. An icon goes
// with its owner's process; a taskbar restart forgets them all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/futex_word.h"
#include "platform/include/wintypes.h"

namespace nrv::tray {

struct NotifyIcon {
    HWND owner = nullptr;
    UINT id = 0;
    DWORD pid = 0;                  // the owner's process,
    std::int64_t processStart = 0;  // with its start time (process_identity.h)
    UINT callbackMessage = 0;       // 0 when the icon sends none
    std::uintptr_t icon = 0;        // the owner's icon handle, 0 when it has none
    std::string tip;                // Windows-1252, at most 63 characters
};

// False when an icon of that owner and id is there already.
bool AddIcon(const NotifyIcon& icon);
// Changes the fields of an existing icon that `fields` names (NIF_MESSAGE, NIF_ICON, NIF_TIP);
// false when there is no such icon.
bool ModifyIcon(const NotifyIcon& icon, UINT fields);
bool DeleteIcon(HWND owner, UINT id);

// The icons of live processes (by pid and start time), in the order they were added; icons of
// processes found dead are dropped on the way.
std::vector<NotifyIcon> Icons();
// A taskbar restart: the area forgets every icon.
void ForgetAllIcons();

// The shared word that moves after every change of the area (an icon added, changed or gone).
FutexWord AreaChanges();

// Where the owner leaves its icon's picture (a PAM image) for the taskbars that show it in other
// processes; written when the icon is added or its icon changed, removed with the icon.
std::filesystem::path IconPictureFile(HWND owner, UINT id);

}  // namespace nrv::tray
