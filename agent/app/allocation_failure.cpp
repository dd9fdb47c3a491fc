#include "agent/app/allocation_failure.h"

#include <cstring>

#include "framework/win_app.h"
#include "platform/message_box.h"

void ShowAllocationFailure(const std::bad_alloc& failure) {
    // A fixed buffer: with the memory gone, the text must reach the box without allocating.
    char text[kAllocationFailureTextLimit + 1] = {};
    std::strncpy(text, failure.what(), kAllocationFailureTextLimit);
    const CWinApp* app = AfxGetApp();
    const CWnd* main = AfxGetMainWnd();
    ::MessageBox(main != nullptr ? main->GetSafeHwnd() : nullptr, text,
                 app != nullptr ? app->m_appName.c_str() : nullptr, MB_OK | MB_ICONEXCLAMATION);
}
