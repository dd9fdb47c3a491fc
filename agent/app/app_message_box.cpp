#include "agent/app/app_message_box.h"

#include "agent/res/string_table.h"
#include "framework/win_app.h"
#include "platform/message_box.h"

int ShowAppMessageText(const std::string& text) {
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    return ::MessageBox(main ? main->GetSafeHwnd() : nullptr, text.c_str(),
                        app ? app->m_appName.c_str() : nullptr, MB_OK | MB_ICONEXCLAMATION);
}

int ShowAppMessage(UINT stringId) { return ShowAppMessageText(LoadAppString(stringId)); }
