#include "agent/app/about_dialog.h"

#include <cstdio>

#include "agent/app/process_values.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/res/string_ids.h"
#include "agent/res/string_table.h"
#include "platform/include/file_time.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/system_info.h"

namespace {

// The agent's program file as the about box names it.
std::string ProgramFilePath() {
    char windows[120] = {};
    GetWindowsDirectory(windows, sizeof windows);
    return std::string(windows) + (g_osVersion.dwPlatformId == VER_PLATFORM_WIN32_NT
                                       ? "\\SYSTEM32\\NRVALERT.EXE"
                                       : "\\NrvAlert.exe");
}

}  // namespace

std::string AboutVersionText() {
    std::string text = LoadAppString(IDS_VERSION_PAGE);
    DWORD version = 0;
    char part[64];
    if (HardwareGetVersion(&version) == ERROR_SUCCESS) {
        std::snprintf(part, sizeof part, "  %d.%02d,", static_cast<int>(HIWORD(version)),
                      static_cast<int>(LOWORD(version)));
        text += part;
    }
    HANDLE file = CreateFile(ProgramFilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        FILETIME written{};
        SYSTEMTIME when{};
        if (GetFileTime(file, nullptr, nullptr, &written) &&
            FileTimeToSystemTime(&written, &when)) {
            std::snprintf(part, sizeof part, "  %d-%d-%d", when.wMonth, when.wDay, when.wYear);
            text += part;
        }
        CloseHandle(file);
    }
    return text;
}

BOOL CAboutAlertDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kAboutVersionControl, AboutVersionText().c_str());
    return TRUE;
}
