#include "platform/user32/broadcast.h"

#include <set>
#include <thread>

#include "platform/user32/message_delivery.h"
#include "platform/user32/thread_queue.h"

namespace nrv {
namespace {

std::vector<desktop::TopLevelWindow> Recipients() {
    try {
        return desktop::TopLevelWindows();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

BroadcastOutcome BroadcastPost(UINT message, WPARAM wParam, LPARAM lParam) {
    BroadcastOutcome outcome;
    std::set<DWORD> hung;
    for (const auto& window : Recipients()) {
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
                break;
        }
    }
    return outcome;
}

BroadcastOutcome BroadcastSend(UINT message, WPARAM wParam, LPARAM lParam,
                               const std::function<void(HWND, LRESULT)>& answer) {
    const auto windows = Recipients();
    std::vector<Delivery> outcomes(windows.size(), Delivery::Gone);
    std::vector<LRESULT> results(windows.size(), 0);
    // Other processes' windows get the message at once, each from a thread of its own, so the
    // broadcast waits at most one time-out however many of them are hung; meanwhile this thread
    // answers what is sent to it.
    auto me = CurrentThreadQueue();
    std::size_t running = 0;
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].pid == ThisProcessId()) continue;
        ++running;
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

    BroadcastOutcome outcome;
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
                break;
        }
    }
    return outcome;
}

}  // namespace nrv
