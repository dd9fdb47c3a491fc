// The monitor window opens the settings console: one sheet at a time, raised when it is open.
#include <new>

#include "agent/app/allocation_failure.h"
#include "agent/monitor/main_frame.h"
#include "agent/res/string_table.h"
#include "agent/settings/setting_sheet.h"
#include "agent/settings/settings_messages.h"

void CMainFrame::OnProperties() {
    if (m_settingsSheet) {
        m_settingsSheet->SetForegroundWindow();
        return;
    }
    try {
        const std::string caption = LoadAppString(IDS_SETTINGS_CAPTION);
        auto* sheet = new CSettingSheet(caption.c_str(), this, 0);
        m_settingsSheet = sheet;
        // The sheet clears the pointer as it closes and deletes itself after its window.
        if (!sheet->Create(kSettingsSheetKind, 0)) {
            m_settingsSheet = nullptr;
            delete sheet;
        }
    } catch (const std::bad_alloc& failure) {
        m_settingsSheet = nullptr;
        ShowAllocationFailure(failure);
    }
}
