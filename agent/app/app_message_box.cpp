#include "agent/app/app_message_box.h"

#include "agent/res/string_table.h"
#include "framework/core/win_app.h"
#include "platform/include/message_box.h"

int ShowAppMessage(UINT stringId) {
    return AfxMessageBox(LoadAppString(stringId).c_str(), MB_OK | MB_ICONEXCLAMATION);
}
