#include "peers/snmpagent/trap_queue.h"

#include "peers/notices_store/notice_store.h"
#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"

namespace nrvagent {
namespace {

constexpr std::size_t kBatch = 64;

}  // namespace

void SignalTrapPending() {
    HANDLE event = OpenEvent(EVENT_MODIFY_STATE, FALSE, kTrapEventName);
    if (!event) return;
    SetEvent(event);
    CloseHandle(event);
}

HANDLE TrapQueue::Start() {
    try {
        for (;;) {
            auto notices = nrvpeer::ReadNotices(lastRecord_, kBatch);
            if (notices.empty()) break;
            lastRecord_ = notices.back().record;
        }
    } catch (...) {
        return nullptr;
    }
    if (!event_) event_ = CreateEvent(nullptr, FALSE, FALSE, kTrapEventName);
    return event_;
}

void TrapQueue::Stop() {
    if (event_) CloseHandle(event_);
    event_ = nullptr;
    lastRecord_ = 0;
}

bool TrapQueue::Next(AlertTrap& trap) {
    try {
        for (;;) {
            auto notices = nrvpeer::ReadNotices(lastRecord_, kBatch);
            if (notices.empty()) return false;
            for (const auto& n : notices) {
                lastRecord_ = n.record;
                if (TrapOfNotice(n, trap)) return true;
            }
        }
    } catch (...) {
        return false;  // the record cannot be read now; the next wake tries again
    }
}

}  // namespace nrvagent
