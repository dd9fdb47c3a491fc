#include "platform/user32/message_delivery.h"

#include <unistd.h>

#include "platform/include/threads.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/user32/window_table.h"

namespace nrv {
namespace {

// A send to another thread of this process waits, as on Windows, until that thread has answered.
Delivery SendToThread(const std::shared_ptr<ThreadQueue>& owner, HWND hwnd, UINT message,
                      WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto me = CurrentThreadQueue();
    struct Answer {
        bool done = false;
        LRESULT value = 0;
    };
    auto answer = std::make_shared<Answer>();
    auto sent = std::make_shared<SentMessage>(
        SentMessage{hwnd, message, wParam, lParam, [me, answer](LRESULT r) {
                        std::lock_guard lock(me->Lock());
                        answer->done = true;
                        answer->value = r;
                        me->NotifyLocked();
                    }});
    if (!owner->Send(sent)) return Delivery::Gone;
    me->WaitRunningSends([&] { return answer->done; }, std::nullopt);
    *result = answer->value;
    return Delivery::Done;
}

Delivery RemoteOutcome(const desktop::TopLevelWindow& window, Delivery outcome) {
    if (outcome == Delivery::Gone) {
        try {
            desktop::DropProcess(window.pid);
        } catch (const std::exception&) {
        }
    }
    return outcome;
}

}  // namespace

DWORD ThisProcessId() {
    return static_cast<DWORD>(getpid());
}

Delivery SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    if (auto record = FindWindowRecord(hwnd)) {
        if (record->threadId == GetCurrentThreadId()) {
            *result = CallWindowOfThisThread(hwnd, message, wParam, lParam);
            return Delivery::Done;
        }
        return SendToThread(record->queue, hwnd, message, wParam, lParam, result);
    }
    std::optional<desktop::TopLevelWindow> remote;
    try {
        remote = desktop::FindTopLevel(hwnd);
    } catch (const std::exception&) {
    }
    if (!remote || remote->pid == ThisProcessId()) return Delivery::Gone;
    return SendToTopLevel(*remote, message, wParam, lParam, result);
}

Delivery PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto record = FindWindowRecord(hwnd))
        return record->queue->Post(MSG{hwnd, message, wParam, lParam, MachineTickCount(), {0, 0}})
                   ? Delivery::Done
                   : Delivery::Gone;
    std::optional<desktop::TopLevelWindow> remote;
    try {
        remote = desktop::FindTopLevel(hwnd);
    } catch (const std::exception&) {
    }
    if (!remote || remote->pid == ThisProcessId()) return Delivery::Gone;
    return PostToTopLevel(*remote, message, wParam, lParam);
}

Delivery SendToTopLevel(const desktop::TopLevelWindow& window, UINT message, WPARAM wParam,
                        LPARAM lParam, LRESULT* result) {
    *result = 0;
    if (window.pid == ThisProcessId())
        return SendToWindow(window.hwnd, message, wParam, lParam, result);
    return RemoteOutcome(
        window, SendToProcess(window.endpoint, window.hwnd, message, wParam, lParam, result));
}

Delivery PostToTopLevel(const desktop::TopLevelWindow& window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    if (window.pid == ThisProcessId()) return PostToWindow(window.hwnd, message, wParam, lParam);
    return RemoteOutcome(window,
                         PostToProcess(window.endpoint, window.hwnd, message, wParam, lParam));
}

void DeliverPostFromProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto record = FindWindowRecord(hwnd))
        record->queue->Post(MSG{hwnd, message, wParam, lParam, MachineTickCount(), {0, 0}});
}

void DeliverSendFromProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                            std::function<void(LRESULT)> reply) {
    auto record = FindWindowRecord(hwnd);
    if (!record) {
        reply(0);
        return;
    }
    auto sent = std::make_shared<SentMessage>(SentMessage{hwnd, message, wParam, lParam, reply});
    if (!record->queue->Send(sent)) reply(0);
}

}  // namespace nrv
