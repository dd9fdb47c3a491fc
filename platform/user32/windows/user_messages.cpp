/*
 * Gives programs the message calls over the thread queues: posting, sending, the retrieval loop,
 * key translation and dispatch. GetMessage and PeekMessage first run what other threads sent, then
 * let TakeNext pick one message; the program hands it to TranslateMessage, which may queue a
 * character, and to DispatchMessage, which calls the window or timer procedure. Posts and sends to
 * a window go through the delivery layer, whose outcome is turned into a result and a last error
 * here.
 */
#include "platform/include/user_messages.h"

#include "platform/base/error_mapping.h"
#include "platform/include/dialogs.h"
#include "platform/include/handles.h"
#include "platform/include/threads.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine_clock.h"
#include "platform/user32/remote/display_input.h"
#include "platform/user32/remote/window_requests.h"
#include "platform/user32/windows/broadcast.h"
#include "platform/user32/windows/key_state.h"
#include "platform/user32/windows/message_delivery.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// A thread's queue serves its own windows, so a filter naming a window of another thread, or none
// that exists, is refused. Null and HWND_MESSAGE_THREAD_ONLY name no window and pass.
bool BadFilter(HWND filter) {
    if (!filter || filter == HWND_MESSAGE_THREAD_ONLY) return false;
    auto record = FindWindowRecord(filter);
    return !record || record->threadId != GetCurrentThreadId();
}

// One look at the queue, in Windows' order: posted messages, the quit request, painting, timers.
// (Messages sent from elsewhere have been run before.)
bool TakeNext(ThreadQueue& queue, MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    // Quit, painting and timers get their turn only when no posted message matches the filter.
    if (queue.TakePosted(msg, filter, min, max, remove)) {
        ResolveFocusedInput(*msg);
        return true;
    }
    if (queue.TakeQuit(msg, remove)) return true;
    // A paint message is made up from the window's mark and REMOVE does not clear that mark. Until
    // the window is painted or validated the next look finds it again, and due timers wait behind
    // it.
    bool paintInRange = (min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max);
    if (paintInRange) {
        if (HWND dirty = WindowNeedingPaint(queue.ThreadId(), filter)) {
            *msg = MSG{dirty, WM_PAINT, 0, 0, MachineTickCount(), {0, 0}};
            return true;
        }
    }
    return queue.TakeDueTimer(msg, filter, min, max, remove);
}

// Without Ctrl, C gives 67 - 65 + 97 = 99, the letter c. A result of 0 means the key makes no
// character.
WPARAM CharacterOf(WPARAM key) {
    // With Ctrl held a letter is its control character (Ctrl+C is 3); otherwise lower case,
    // there being no shift state.
    if (key >= 'A' && key <= 'Z')
        return GetKeyState(VK_CONTROL) < 0 ? key - 'A' + 1 : key - 'A' + 'a';
    if ((key >= '0' && key <= '9') || key == VK_SPACE || key == VK_RETURN || key == VK_BACK ||
        key == VK_TAB || key == VK_ESCAPE)
        return key;
    return 0;
}

}  // namespace
}  // namespace nrv

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) return nrv::BroadcastPost(Msg, wParam, lParam).listed;
    // A null window means the calling thread itself, and the message comes out with no window.
    if (!hWnd) return PostThreadMessage(GetCurrentThreadId(), Msg, wParam, lParam);
    switch (nrv::PostToWindow(hWnd, Msg, wParam, lParam)) {
        case nrv::Delivery::Done:
            return TRUE;
        case nrv::Delivery::TimedOut:
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return FALSE;
        // The last error is left as it stands; only the timed-out and gone cases set one here.
        case nrv::Delivery::Failed:
            return FALSE;
        case nrv::Delivery::Gone:
            break;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    DWORD time = 0;
    if (!nrv::ApiCall(nrv::ApiFamily::Other, [&] { time = nrv::MachineTickCount(); })) return FALSE;
    // The calling thread gets a queue if it has none yet. Another thread must already have made
    // its own, or the post fails.
    auto queue = idThread == GetCurrentThreadId() ? nrv::CurrentThreadQueue()
                                                  : nrv::FindThreadQueue(idThread);
    if (!queue || !queue->Post(MSG{nullptr, Msg, wParam, lParam, time, {0, 0}})) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

// A result of 0 may be the window's own answer or a failure; only the last error tells them apart.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        nrv::BroadcastSend(Msg, wParam, lParam);
        return 0;
    }
    LRESULT result = 0;
    switch (nrv::SendToWindow(hWnd, Msg, wParam, lParam, &result)) {
        case nrv::Delivery::Done:
            return result;
        case nrv::Delivery::TimedOut:
            SetLastError(ERROR_TIMEOUT);
            return 0;
        case nrv::Delivery::Failed:
            return 0;
        case nrv::Delivery::Gone:
            break;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

// Returns -1 on failure, which a loop testing only for nonzero takes for a message; FALSE comes
// only with WM_QUIT.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg || nrv::BadFilter(hWnd)) {
        SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto queue = nrv::CurrentThreadQueue();
    return nrv::ApiCall(nrv::ApiFamily::Other, BOOL{-1}, [&]() -> BOOL {
        for (;;) {
            // Run again on each round, since a sent message may be what ended the wait. A wake-up
            // for something outside the filter leads back to waiting.
            queue->RunSentMessages();
            if (nrv::TakeNext(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) {
                nrv::NoteKeyMessage(*lpMsg);
                return lpMsg->message == WM_QUIT ? FALSE : TRUE;
            }
            queue->WaitForWork();
        }
    });
}

// Does not wait, yet sent messages are run even when it then reports nothing.
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg || nrv::BadFilter(hWnd)) {
        SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto queue = nrv::CurrentThreadQueue();
    return nrv::ApiCall(nrv::ApiFamily::Other, FALSE, [&]() -> BOOL {
        queue->RunSentMessages();
        bool remove = (wRemoveMsg & PM_REMOVE) != 0;
        if (!nrv::TakeNext(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return FALSE;
        // The key state follows the messages taken, so a key that was merely peeked at is not
        // noted; it would otherwise be noted again on removal.
        if (remove) nrv::NoteKeyMessage(*lpMsg);
        return TRUE;
    });
}

// A sent message ends the wait but is not run here; the next GetMessage or PeekMessage does that.
BOOL WaitMessage() {
    auto queue = nrv::CurrentThreadQueue();
    return nrv::ApiCall(nrv::ApiFamily::Other, FALSE, [&] {
        queue->WaitForWork();
        return TRUE;
    });
}

BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
    // A key from a display carries its layout's character; others are read by their key.
    unsigned char layout = 0;
    WPARAM ch =
        nrv::CarriesCharacter(lpMsg->lParam, layout) ? layout : nrv::CharacterOf(lpMsg->wParam);
    // TRUE says that the message was a key-down, not that a character was queued.
    if (!ch) return TRUE;
    MSG character{
        lpMsg->hwnd, static_cast<UINT>(lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR),
        ch,          lpMsg->lParam,
        lpMsg->time, lpMsg->pt};
    // On this thread's own window the character goes ahead of input still queued, so fast typing
    // keeps its order. In other cases it is posted the ordinary way.
    auto record = nrv::FindWindowRecord(lpMsg->hwnd);
    if (record && record->threadId == GetCurrentThreadId())
        record->queue->PostAheadOfInput(character);
    else
        PostMessage(character.hwnd, character.message, character.wParam, character.lParam);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only a procedure this thread gave SetTimer is called: a posted WM_TIMER names no code.
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        // This also drops a message whose timer was killed after it was taken, unless another
        // timer of the thread uses the same procedure.
        if (!nrv::CurrentThreadQueue()->IsTimerProc(proc)) return 0;
        DWORD now = 0;
        if (!nrv::ApiCall(nrv::ApiFamily::Other, [&] { now = nrv::MachineTickCount(); })) return 0;
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, now);
        return 0;
    }
    if (!lpMsg->hwnd) {
        // The window system's own thread messages (the end of another program's input).
        if (nrv::IsPlatformRequest(lpMsg->message))
            return nrv::HandlePlatformRequest(nullptr, lpMsg->message, lpMsg->wParam,
                                              lpMsg->lParam);
        return 0;
    }
    // The window may have been destroyed between taking the message and dispatching it, and a
    // window procedure must run on its own thread.
    auto record = nrv::FindWindowRecord(lpMsg->hwnd);
    if (!record || record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return nrv::CallWindowOfThisThread(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// Concerns the calling thread alone; its loop sees WM_QUIT after the posted messages that match
// its filter.
void PostQuitMessage(int nExitCode) {
    nrv::CurrentThreadQueue()->PostQuit(nExitCode);
}

BOOL InSendMessage() {
    return nrv::InSentMessage() ? TRUE : FALSE;
}

UINT RegisterWindowMessage(LPCSTR lpString) {
    if (!lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The name goes to the machine's desktop tables and not to a table of this process, so 0 also
    // comes back when those cannot be used.
    return nrv::ApiCall(nrv::ApiFamily::Other, UINT{0},
                        [&] { return nrv::desktop::RegisterMessageName(lpString); });
}
