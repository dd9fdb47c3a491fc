#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/kernel32/program_console.h"

namespace nrv {
namespace {

struct Desktop {
    std::mutex lock;
    std::vector<DesktopNotice> notices;
    std::deque<int> answers;
};
Desktop& Notices() {
    static auto* desktop = new Desktop;
    return *desktop;
}

}  // namespace

std::vector<DesktopNotice> RecordedNotices() {
    Desktop& d = Notices();
    std::lock_guard lock(d.lock);
    return d.notices;
}

void ClearRecordedNotices() {
    Desktop& d = Notices();
    std::lock_guard lock(d.lock);
    d.notices.clear();
    d.answers.clear();
}

void AnswerNextMessageBox(int button) {
    Desktop& d = Notices();
    std::lock_guard lock(d.lock);
    d.answers.push_back(button);
}

int DefaultMessageBoxButton(UINT uType) {
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    UINT buttons = uType & MB_TYPEMASK;
    if (buttons >= std::size(kButtons)) buttons = MB_OK;
    UINT which = (uType & MB_DEFMASK) >> 8;
    if (which > 2) which = 0;
    return kButtons[buttons][which];
}

}  // namespace nrv

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    nrv::DesktopNotice notice;
    notice.kind = nrv::DesktopNotice::Kind::MessageBox;
    notice.owner = hWnd;
    notice.text = lpText ? lpText : "";
    notice.caption = lpCaption ? lpCaption : "Error";
    notice.type = uType;
    notice.result = nrv::DefaultMessageBoxButton(uType);
    nrv::Desktop& d = nrv::Notices();
    {
        std::lock_guard lock(d.lock);
        if (!d.answers.empty()) {
            notice.result = d.answers.front();
            d.answers.pop_front();
        }
        d.notices.push_back(notice);
    }
    nrv::WriteToStandardError(notice.caption + ": " + notice.text + "\n");
    return notice.result;
}

BOOL MessageBeep(UINT uType) {
    nrv::DesktopNotice notice;
    notice.kind = nrv::DesktopNotice::Kind::Beep;
    notice.type = uType;
    nrv::Desktop& d = nrv::Notices();
    std::lock_guard lock(d.lock);
    d.notices.push_back(notice);
    return TRUE;
}
