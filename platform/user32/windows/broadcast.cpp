#include "platform/user32/windows/broadcast.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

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

// The windows of other processes by the thread that receives them, each thread's in Z order.
std::vector<std::vector<std::size_t>> ByReceivingThread(
    const std::vector<desktop::TopLevelWindow>& windows) {
    std::map<std::pair<DWORD, DWORD>, std::size_t> groupOf;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].pid == ThisProcessId()) continue;
        auto [it, added] =
            groupOf.emplace(std::pair(windows[i].pid, windows[i].tid), groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

// How many threads one broadcast sends from at most, besides the caller's.
constexpr std::size_t kMaxSenders = 32;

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
    SendToEach(windows, message, wParam, lParam, answer, outcome);
    return outcome;
}

void SendToEach(const std::vector<desktop::TopLevelWindow>& windows, UINT message, WPARAM wParam,
                LPARAM lParam, const std::function<void(HWND, LRESULT)>& answer,
                BroadcastOutcome& outcome) {
    std::vector<Delivery> outcomes(windows.size(), Delivery::Gone);
    std::vector<LRESULT> results(windows.size(), 0);
    // A thread answers one sent message at a time, so the windows of each receiving thread of
    // another process get the message in turn from one sender, and once one of them lets it time
    // out the thread is hung and its other windows are not waited for. Up to kMaxSenders senders
    // serve the threads at once, so the broadcast waits one time-out for up to that many hung
    // threads, and costs a bounded number of threads however many windows there are. This thread
    // answers what is sent to it meanwhile, and takes its share of the receiving threads when no
    // sender can be had.
    const auto groups = ByReceivingThread(windows);
    std::atomic<std::size_t> nextGroup{0};
    auto sendToGroups = [&] {
        for (std::size_t g; (g = nextGroup++) < groups.size();) {
            bool hung = false;
            for (std::size_t i : groups[g]) {
                outcomes[i] =
                    hung ? Delivery::TimedOut
                         : SendToTopLevel(windows[i], message, wParam, lParam, &results[i]);
                hung = outcomes[i] == Delivery::TimedOut;
            }
        }
    };
    auto me = CurrentThreadQueue();
    const std::size_t wanted = std::min(kMaxSenders, groups.size());
    std::size_t running = wanted;  // under me->Lock(): senders not yet done
    std::vector<std::thread> senders;
    for (std::size_t k = 0; k < wanted; ++k) {
        try {
            senders.emplace_back([&] {
                sendToGroups();
                std::lock_guard lock(me->Lock());
                --running;
                me->NotifyLocked();
            });
        } catch (const std::system_error&) {
            std::lock_guard lock(me->Lock());
            running -= wanted - k;
            break;
        }
    }
    // This process's own windows get it in the calling thread, in order, as before.
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].pid == ThisProcessId())
            outcomes[i] = SendToTopLevel(windows[i], message, wParam, lParam, &results[i]);
    sendToGroups();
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
}

}  // namespace nrv
