#include "platform/user32/windows/broadcast.h"

#include <algorithm>
#include <set>
#include <thread>

#include "platform/base/error_mapping.h"
#include "platform/user32/windows/message_delivery.h"
#include "platform/user32/windows/thread_queue.h"

namespace nrv {
namespace {

// Every top-level window of the machine; none, with the outcome's `listed` and the last error
// set, when the machine's table cannot be read.
std::vector<desktop::TopLevelWindow> Recipients(BroadcastOutcome& outcome) {
    std::vector<desktop::TopLevelWindow> windows;
    outcome.listed = ApiCall(ApiFamily::Other, FALSE, [&] {
        windows = desktop::TopLevelWindows();
        return TRUE;
    });
    return windows;
}

}  // namespace

BroadcastOutcome BroadcastPost(UINT message, WPARAM wParam, LPARAM lParam) {
    BroadcastOutcome outcome;
    std::set<DWORD> hung;
    for (const auto& window : Recipients(outcome)) {
        if (hung.count(window.pid)) {
            ++outcome.timedOut;
            continue;
        }
        switch (PostToTopLevel(window, message, wParam, lParam)) {
            case Delivery::Done:
                ++outcome.reached;
                break;
            case Delivery::TimedOut:
                hung.insert(window.pid);
                ++outcome.timedOut;
                break;
            case Delivery::Gone:
            case Delivery::Failed:
                break;
        }
    }
    return outcome;
}

BroadcastOutcome BroadcastSend(UINT message, WPARAM wParam, LPARAM lParam,
                               const std::function<void(HWND, LRESULT)>& answer) {
    BroadcastOutcome outcome;
    const auto windows = Recipients(outcome);
    std::vector<Delivery> outcomes(windows.size(), Delivery::Gone);
    std::vector<LRESULT> results(windows.size(), 0);
    // Other processes' windows get the message at once, each from a thread of its own, so the
    // broadcast waits at most one time-out however many of them are hung; meanwhile this thread
    // answers what is sent to it.
    auto me = CurrentThreadQueue();
    // Counted before any sender starts; the senders count down under the queue's lock.
    std::size_t running = static_cast<std::size_t>(
        std::count_if(windows.begin(), windows.end(),
                      [](const desktop::TopLevelWindow& w) { return w.pid != ThisProcessId(); }));
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].pid == ThisProcessId()) continue;
        senders.emplace_back([&, i] {
            Delivery outcome = SendToTopLevel(windows[i], message, wParam, lParam, &results[i]);
            std::lock_guard lock(me->Lock());
            outcomes[i] = outcome;
            --running;
            me->NotifyLocked();
        });
    }
    // This process's own windows get it in the calling thread, in order, as before.
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].pid == ThisProcessId())
            outcomes[i] = SendToTopLevel(windows[i], message, wParam, lParam, &results[i]);
    me->WaitRunningSends([&] { return running == 0; }, std::nullopt);
    for (auto& sender : senders) sender.join();

    for (std::size_t i = 0; i < windows.size(); ++i) {
        switch (outcomes[i]) {
            case Delivery::Done:
                ++outcome.reached;
                if (answer) answer(windows[i].hwnd, results[i]);
                break;
            case Delivery::TimedOut:
                ++outcome.timedOut;
                break;
            case Delivery::Gone:
            case Delivery::Failed:
                break;
        }
    }
    return outcome;
}

}  // namespace nrv
