#include "platform/user32/broadcast.h"

#include <set>

#include "platform/user32/message_delivery.h"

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
    BroadcastOutcome outcome;
    std::set<DWORD> hung;
    for (const auto& window : Recipients()) {
        if (hung.count(window.pid)) {
            ++outcome.timedOut;
            continue;
        }
        LRESULT result = 0;
        switch (SendToTopLevel(window, message, wParam, lParam, &result)) {
            case Delivery::Done:
                ++outcome.reached;
                if (answer) answer(window.hwnd, result);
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

}  // namespace nrv
