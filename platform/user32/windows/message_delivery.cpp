#include "platform/user32/windows/message_delivery.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/base/error_mapping.h"
#include "platform/include/threads.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/user32/remote/window_requests.h"
#include "platform/user32/windows/window_table.h"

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
            desktop::DropProcess(window.pid, window.processStart);
        } catch (const std::exception&) {
        }
    }
    return outcome;
}

// Threads of other processes whose window left a send unanswered for the whole time-out, or
// whose process's queue stayed full for the post time-out, taken as hung as Windows takes a
// thread that has not pumped its messages for that long: hung state belongs to the receiving
// thread, so all its windows are hung together. Nothing sent or posted to a hung thread's window
// waits for it: a send goes as a probe, one at a time for the thread, and an answer to a probe
// (the thread pumps again) makes it a responding thread once more; a post goes only when its
// queue has room.
class HungThreads {
public:
    enum class Admission { Wait, Probe, Skip };
    using Key = std::pair<DWORD, DWORD>;  // the receiving process and thread

    static Key Of(const desktop::TopLevelWindow& window) { return {window.pid, window.tid}; }

    bool IsHung(Key key) {
        std::lock_guard lock(lock_);
        return probing_.count(key) != 0;
    }
    void MarkHung(Key key) {
        std::lock_guard lock(lock_);
        probing_.emplace(key, false);
    }

    Admission Admit(Key key) {
        std::lock_guard lock(lock_);
        auto it = probing_.find(key);
        if (it == probing_.end()) return Admission::Wait;
        if (it->second) return Admission::Skip;
        it->second = true;
        return Admission::Probe;
    }
    // What a send (a probe or not) came to: only a time-out leaves the thread hung.
    void Settle(Key key, Delivery outcome) {
        std::lock_guard lock(lock_);
        if (outcome == Delivery::TimedOut)
            probing_[key] = false;
        else
            probing_.erase(key);
    }

private:
    std::mutex lock_;
    std::map<Key, bool> probing_;  // hung threads, each with whether a probe is on its way
};
HungThreads& Hung() {
    static auto* hung = new HungThreads;  // probes may still run while the process ends
    return *hung;
}

// The probe goes from a thread of its own, so the caller does not wait for the hung thread;
// when no thread can be had, the thread stays hung until a later send probes it.
void Probe(const desktop::TopLevelWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        std::thread([window, message, wParam, lParam] {
            LRESULT ignored = 0;
            Hung().Settle(
                HungThreads::Of(window),
                SendToProcess(window.endpoint, window.hwnd, message, wParam, lParam, &ignored));
        }).detach();
    } catch (const std::system_error&) {
        Hung().Settle(HungThreads::Of(window), Delivery::TimedOut);
    }
}

Delivery SendToOtherProcess(const desktop::TopLevelWindow& window, UINT message, WPARAM wParam,
                            LPARAM lParam, LRESULT* result) {
    switch (Hung().Admit(HungThreads::Of(window))) {
        case HungThreads::Admission::Wait:
            break;
        case HungThreads::Admission::Probe:
            Probe(window, message, wParam, lParam);
            return Delivery::TimedOut;
        case HungThreads::Admission::Skip:
            return Delivery::TimedOut;
    }
    Delivery outcome = RemoteOutcome(
        window, SendToProcess(window.endpoint, window.hwnd, message, wParam, lParam, result));
    Hung().Settle(HungThreads::Of(window), outcome);
    return outcome;
}

}  // namespace

DWORD ThisProcessId() {
    return static_cast<DWORD>(getpid());
}

Delivery SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    FoundWindow found = LookUpWindow(hwnd);
    if (auto& record = found.own) {
        if (record->threadId == GetCurrentThreadId()) {
            *result = CallWindowOfThisThread(hwnd, message, wParam, lParam);
            return Delivery::Done;
        }
        return SendToThread(record->queue, hwnd, message, wParam, lParam, result);
    }
    if (found.desktopFailed) return Delivery::Failed;
    if (!found.other) return Delivery::Gone;
    return SendToTopLevel(*found.other, message, wParam, lParam, result);
}

Delivery PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FoundWindow found = LookUpWindow(hwnd);
    if (auto& record = found.own) {
        DWORD time = 0;
        if (!ApiCall(ApiFamily::Other, [&] { time = MachineTickCount(); })) return Delivery::Failed;
        return record->queue->Post(MSG{hwnd, message, wParam, lParam, time, {0, 0}})
                   ? Delivery::Done
                   : Delivery::Gone;
    }
    if (found.desktopFailed) return Delivery::Failed;
    if (!found.other) return Delivery::Gone;
    return PostToTopLevel(*found.other, message, wParam, lParam);
}

Delivery SendToTopLevel(const desktop::TopLevelWindow& window, UINT message, WPARAM wParam,
                        LPARAM lParam, LRESULT* result) {
    *result = 0;
    if (window.pid == ThisProcessId())
        return SendToWindow(window.hwnd, message, wParam, lParam, result);
    return SendToOtherProcess(window, message, wParam, lParam, result);
}

Delivery PostToTopLevel(const desktop::TopLevelWindow& window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    if (window.pid == ThisProcessId()) return PostToWindow(window.hwnd, message, wParam, lParam);
    const bool hung = Hung().IsHung(HungThreads::Of(window));
    Delivery outcome =
        RemoteOutcome(window, PostToProcess(window.endpoint, window.hwnd, message, wParam, lParam,
                                            hung ? std::chrono::milliseconds(0) : kPostTimeout));
    if (outcome == Delivery::TimedOut) Hung().MarkHung(HungThreads::Of(window));
    return outcome;
}

void DeliverPostFromProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd && IsPlatformRequest(message)) {
        HandlePlatformNote(message, wParam, lParam);
        return;
    }
    if (auto record = FindWindowRecord(hwnd)) {
        DWORD time = 0;  // it has come: kept even when the machine's clock cannot be read
        ApiCall(ApiFamily::Other, [&] { time = MachineTickCount(); });
        record->queue->Post(MSG{hwnd, message, wParam, lParam, time, {0, 0}});
    }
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
