/*
 * Shows message boxes, settles their answers and keeps this process's list of notices. MessageBox
 * first asks AnswerAtOnce for an answer that needs no waiting, then runs the window, whose
 * callback writes the machine's record once a window exists. An answer that comes later is added
 * to that record, and the finished notice joins the list. The list and the queued answers share
 * one lock, which is not held while a box is open.
 */
#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/base/error_mapping.h"
#include "platform/include/processes.h"
#include "platform/kernel32/program_console.h"
#include "platform/machine/attached_displays.h"
#include "platform/machine/machine.h"
#include "platform/machine/message_box_log.h"
#include "platform/machine/paths.h"
#include "platform/user32/controls/message_box_window.h"

namespace nrv {
namespace {

// The lock guards both the notices and the answers; take it before touching either.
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

// Drops unused queued answers as well, so none carries over to a later box.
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
    // A default button past the box's last is its last.
    auto buttons = MessageBoxButtons(uType);
    // The default button sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives index 1. An OK and
    // Cancel box with MB_DEFBUTTON4 gives 3, cut to 1, which is Cancel. The list must not be
    // empty, or size() - 1 would wrap.
    std::size_t which = std::min<std::size_t>((uType & MB_DEFMASK) >> 8, buttons.size() - 1);
    return buttons[which].id;
}

namespace {

// The answer a box takes without waiting for anyone: one a test queued, or on a machine whose
// boxes do not wait, the default button.
std::optional<MessageBoxOutcome> AnswerAtOnce(UINT uType) {
    Desktop& d = Notices();
    {
        // Queued answers are used in order, one per box, without a check that the box has such a
        // button. The lock is released before the machine's settings are read.
        std::lock_guard lock(d.lock);
        if (!d.answers.empty()) {
            int answer = d.answers.front();
            d.answers.pop_front();
            return MessageBoxOutcome{answer, "test"};
        }
    }
    bool waits = ApiCall(ApiFamily::Other, false, [] {
        MessageBoxMode mode = Machine::Current().Settings().messageBoxes;
        // A display attached: a person may be there to answer.
        return mode == MessageBoxMode::Wait ||
               (mode == MessageBoxMode::Display && DisplayAttached());
    });
    if (waits) return std::nullopt;
    return MessageBoxOutcome{DefaultMessageBoxButton(uType), "default"};
}

// The machine's record of the box, when it can be written: the box is shown all the same.
std::int64_t RecordShown(const DesktopNotice& notice, HWND window,
                         const std::optional<MessageBoxOutcome>& outcome) {
    // Stays 0 when the record could not be written, which MessageBox takes to mean there is
    // nothing to add an answer to.
    std::int64_t record = 0;
    ApiCall(ApiFamily::Other, [&] {
        MessageBoxRecord entry;
        entry.pid = GetCurrentProcessId();
        entry.program = CurrentImagePath();
        entry.window = window;
        entry.caption = notice.caption;
        entry.text = notice.text;
        entry.type = notice.type;
        if (outcome) {
            entry.answer = outcome->button;
            entry.answeredBy = outcome->answeredBy;
        }
        record = RecordMessageBoxShown(entry);
    });
    return record;
}

}  // namespace

}  // namespace nrv

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    nrv::DesktopNotice notice;
    notice.kind = nrv::DesktopNotice::Kind::MessageBox;
    notice.owner = hWnd;
    notice.text = lpText ? lpText : "";
    notice.caption = lpCaption ? lpCaption : "Error";
    notice.type = uType;
    // Written before the box opens, so the text is on standard error even while the box still
    // waits.
    nrv::WriteToStandardError(notice.caption + ": " + notice.text + "\n");

    auto atOnce = nrv::AnswerAtOnce(uType);
    std::int64_t record = 0;
    nrv::MessageBoxShowing showing{hWnd, notice.text, notice.caption, uType, std::nullopt};
    if (atOnce) showing.answer = atOnce->button;
    // The callback sets record by reference while the window runs, so the code below can attach
    // the answer to it.
    auto outcome = nrv::RunMessageBoxWindow(
        showing, [&](HWND window) { record = nrv::RecordShown(notice, window, atOnce); });
    if (!outcome) {
        // No window could be made (the desktop cannot be reached): the answer is all there is.
        nrv::MessageBoxOutcome fallback{nrv::DefaultMessageBoxButton(uType), "default"};
        outcome = atOnce.value_or(fallback);
        nrv::RecordShown(notice, nullptr, outcome);
    } else if (!atOnce && record) {
        // Needed only for an answer that came from the open box; one known at once was already
        // written with the record.
        nrv::ApiCall(nrv::ApiFamily::Other, [&] {
            nrv::RecordMessageBoxAnswer(record, outcome->button, outcome->answeredBy);
        });
    }
    notice.result = outcome->button;
    nrv::Desktop& d = nrv::Notices();
    {
        // Notices are added once answered, so with boxes open on several threads the list follows
        // the order of answers, not of opening.
        std::lock_guard lock(d.lock);
        d.notices.push_back(notice);
    }
    return notice.result;
}

// Makes no sound itself: the beep is only recorded as a notice, with its type and no text.
BOOL MessageBeep(UINT uType) {
    nrv::DesktopNotice notice;
    notice.kind = nrv::DesktopNotice::Kind::Beep;
    notice.type = uType;
    nrv::Desktop& d = nrv::Notices();
    std::lock_guard lock(d.lock);
    d.notices.push_back(notice);
    return TRUE;
}
