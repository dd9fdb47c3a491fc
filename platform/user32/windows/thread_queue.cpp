/*
 * Keeps the pending work of each thread behind one lock and hands it out in pieces. Posting,
 * sending, quitting and setting a timer all end in NotifyLocked, which raises a generation count;
 * WaitForWork sleeps until that count differs from the one it last saw, a sent message is waiting
 * or a timer is due. The Take functions each look at one kind of work, so their caller decides the
 * order between kinds. A process-wide registry finds queues by thread identifier, and a
 * thread_local holder closes and unregisters the queue when its thread ends.
 */
#include "platform/user32/windows/thread_queue.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/include/threads.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_wait.h"
#include "platform/user32/remote/display_input.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// The system clock's tick, the granularity of timers.
constexpr std::int64_t kTimerTickMicros = 15625;

// Thread timers draw identifiers from one pool per process, from the top down, so they are never
// the small numbers programs ask for.
constexpr UINT_PTR kFirstThreadTimerId = 0x7FFF;
// After this identifier the numbering starts again at the top, so the pool holds 0x7FFF - 0x0100 +
// 1 = 32512 identifiers.
constexpr UINT_PTR kLastThreadTimerId = 0x0100;

// Guarded by its own lock, which the code here takes only while no queue's lock_ is held, so the
// two cannot deadlock against each other.
struct Registry {
    std::mutex lock;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::set<UINT_PTR> threadTimerIds;
    UINT_PTR nextThreadTimerId = kFirstThreadTimerId;
    void (*threadEnd)(DWORD) = nullptr;
};
Registry& Queues() {
    static auto* registry = new Registry;  // outlives every thread's clean-up
    return *registry;
}

// The thread's hold on its queue; when the thread ends its windows and queue go.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    // The order counts: the handler drops the thread's windows while the queue is still open and
    // registered, Close then fails later posts and answers pending sends, and only then does the
    // registry forget the queue. The handler is copied out under the lock and called without it,
    // since the mutex is not recursive and the handler may need the registry.
    ~QueueHolder() {
        if (!queue) return;
        Registry& r = Queues();
        void (*threadEnd)(DWORD) = nullptr;
        {
            std::lock_guard lock(r.lock);
            threadEnd = r.threadEnd;
        }
        if (threadEnd) threadEnd(queue->ThreadId());
        queue->Close();
        std::lock_guard lock(r.lock);
        r.queues.erase(queue->ThreadId());
    }
};
thread_local QueueHolder t_queue;
// A depth and not a flag, because a window procedure running one sent message may run others
// inside it, and the end of the inner one must not hide the outer one.
thread_local int t_sentDepth = 0;

void ReleaseThreadTimerId(UINT_PTR id) {
    Registry& r = Queues();
    std::lock_guard lock(r.lock);
    r.threadTimerIds.erase(id);
}

}  // namespace

// The registry and the thread share the queue, so a poster that found it just before the thread
// ended still holds a live object; closed_ then makes its post fail.
std::shared_ptr<ThreadQueue> CurrentThreadQueue() {
    if (!t_queue.queue) {
        auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        Registry& r = Queues();
        std::lock_guard lock(r.lock);
        r.queues[queue->ThreadId()] = queue;
        t_queue.queue = queue;
    }
    return t_queue.queue;
}

std::shared_ptr<ThreadQueue> FindThreadQueue(DWORD threadId) {
    Registry& r = Queues();
    std::lock_guard lock(r.lock);
    auto it = r.queues.find(threadId);
    return it == r.queues.end() ? nullptr : it->second;
}

bool InSentMessage() {
    return t_sentDepth > 0;
}

void SetThreadEndHandler(void (*handler)(DWORD)) {
    Registry& r = Queues();
    std::lock_guard lock(r.lock);
    r.threadEnd = handler;
}

bool ThreadQueue::Post(const MSG& msg) {
    std::lock_guard lock(lock_);
    // Close sets the flag under this same lock, so no message can slip into a queue that has been
    // emptied.
    if (closed_) return false;
    posted_.push_back(msg);
    NotifyLocked();
    return true;
}

// With WM_USER and then the key-down of B queued, the character of A goes between them. When no
// input is queued, the search ends at end() and the message is simply appended.
bool ThreadQueue::PostAheadOfInput(const MSG& msg) {
    // The keyboard and mouse messages, and a display's input not yet made into them.
    auto isInput = [](const MSG& m) {
        return (m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR) ||
               (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL) ||
               m.message == WM_NRV_POINTER || m.message == WM_NRV_KEY;
    };
    std::lock_guard lock(lock_);
    if (closed_) return false;
    posted_.insert(std::find_if(posted_.begin(), posted_.end(), isInput), msg);
    NotifyLocked();
    return true;
}

// On refusal `complete` is not run here; the false result leaves the sender to deal with it.
bool ThreadQueue::Send(std::shared_ptr<SentMessage> sent) {
    {
        std::lock_guard lock(lock_);
        if (!closed_) {
            sent_.push_back(std::move(sent));
            NotifyLocked();
            return true;
        }
    }
    return false;
}

// Quitting is a flag beside the queue and not a message in it, so it can be held back until the
// posted messages are taken. A second request replaces the exit code.
void ThreadQueue::PostQuit(int exitCode) {
    std::lock_guard lock(lock_);
    quit_ = true;
    quitCode_ = exitCode;
    NotifyLocked();
}

void ThreadQueue::Wake() {
    std::lock_guard lock(lock_);
    NotifyLocked();
}

// Call with lock_ held; the iterator holds only until timers_ next changes.
std::vector<ThreadQueue::Timer>::iterator ThreadQueue::FindTimer(HWND hwnd, UINT_PTR id) {
    return std::find_if(timers_.begin(), timers_.end(),
                        [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

// Identifiers run 0x7FFF, 0x7FFE and so on down to 0x0100, then wrap. One still in use fails the
// insert and is passed over.
UINT_PTR ThreadQueue::NewThreadTimerId() {
    Registry& r = Queues();
    std::lock_guard lock(r.lock);
    for (;;) {
        UINT_PTR id = r.nextThreadTimerId;
        r.nextThreadTimerId = id == kLastThreadTimerId ? kFirstThreadTimerId : id - 1;
        if (r.threadTimerIds.insert(id).second) return id;
    }
}

// Setting an existing timer again replaces its procedure and period and restarts it from now: with
// a period of 100 ms it is due 100000 microseconds ahead, however near its old due time was.
UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc) {
    periodMs = std::clamp(periodMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::int64_t due = MachineNowMicros() + static_cast<std::int64_t>(periodMs) * 1000;
    std::unique_lock lock(lock_);
    auto it = FindTimer(hwnd, id);
    if (it == timers_.end()) {
        if (!hwnd) {
            // The registry's lock is taken inside the call, so this queue's lock is let go first.
            // The identifier asked for is discarded here.
            lock.unlock();
            id = NewThreadTimerId();
            lock.lock();
        }
        timers_.push_back(Timer{hwnd, id, proc, periodMs, due, ++timerOrder_});
    } else {
        *it = Timer{hwnd, id, proc, periodMs, due, ++timerOrder_};
    }
    // WaitForWork publishes the earliest due time only when the owner next waits, so a timer set
    // before then is reported here.
    board_.Lower(due);
    NotifyLocked();
    return id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    {
        std::lock_guard lock(lock_);
        auto it = FindTimer(hwnd, id);
        if (it == timers_.end()) return false;
        timers_.erase(it);
    }
    // Only thread timers draw from the pool. A window timer may carry the same number as a live
    // thread timer, and releasing it would let that number be given out twice.
    if (!hwnd) ReleaseThreadTimerId(id);
    return true;
}

void ThreadQueue::KillWindowTimers(HWND hwnd) {
    std::lock_guard lock(lock_);
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// Once the last timer with this procedure is killed the answer is false, so a WM_TIMER taken
// earlier but not yet dispatched no longer calls it.
bool ThreadQueue::IsTimerProc(TIMERPROC proc) {
    std::lock_guard lock(lock_);
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.proc == proc; });
}

std::optional<std::int64_t> ThreadQueue::NextTimerDue() {
    std::lock_guard lock(lock_);
    std::optional<std::int64_t> next;
    for (const auto& t : timers_)
        if (!next || t.due < *next) next = t.due;
    return next;
}

// The range counts only when one bound is nonzero, and both ends belong to it. The callers hold
// lock_, so the descendant lookup must not come back to this queue.
bool ThreadQueue::Matches(HWND msgHwnd, UINT message, HWND filter, UINT min, UINT max) const {
    if ((min != 0 || max != 0) && (message < min || message > max)) return false;
    if (!filter) return true;
    if (filter == HWND_MESSAGE_THREAD_ONLY) return msgHwnd == nullptr;
    return msgHwnd == filter || IsDescendantWindow(msgHwnd, filter);
}

// Takes one message at a time and calls the window without the lock, because its procedure may
// post, send or run this loop again. A nested run just takes the next message, so none runs twice.
bool ThreadQueue::RunSentMessages() {
    bool ran = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(lock_);
            if (sent_.empty()) return ran;
            sent = std::move(sent_.front());
            sent_.pop_front();
        }
        ++t_sentDepth;
        LRESULT result =
            CallWindowOfThisThread(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        --t_sentDepth;
        sent->complete(result);
        ran = true;
    }
}

bool ThreadQueue::TakePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    std::lock_guard lock(lock_);
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (!Matches(it->hwnd, it->message, filter, min, max)) continue;
        *msg = *it;
        if (remove) posted_.erase(it);
        return true;
    }
    return false;
}

// No filter is applied, so WM_QUIT reaches a caller that asked for another window or range.
bool ThreadQueue::TakeQuit(MSG* msg, bool remove) {
    std::lock_guard lock(lock_);
    if (!quit_) return false;
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, MachineTickCount(), {0, 0}};
    if (remove) quit_ = false;
    return true;
}

// Of two timers due at the same moment, the one set first wins. The next period counts from now: a
// 100 ms timer due at 100 but taken at 350 gives one message and is next due at 450, with no burst
// for the periods missed.
bool ThreadQueue::TakeDueTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    std::int64_t now = MachineNowMicros();
    std::lock_guard lock(lock_);
    Timer* best = nullptr;
    for (auto& t : timers_) {
        if (t.due > now || !Matches(t.hwnd, WM_TIMER, filter, min, max)) continue;
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    if (!best) return false;
    *msg = MSG{best->hwnd,         WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc),
               MachineTickCount(), {0, 0}};
    if (remove) best->due = now + static_cast<std::int64_t>(best->periodMs) * 1000;
    return true;
}

// A posted message already seen but left behind by a filter is not work; counting it would make a
// filtered GetMessage spin instead of sleep.
bool ThreadQueue::HasWorkLocked() {
    if (!sent_.empty() || generation_ != seenGeneration_) return true;
    std::int64_t now = MachineNowMicros();
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.due <= now; });
}

void ThreadQueue::WaitForWork() {
    std::unique_lock lock(lock_);
    while (!HasWorkLocked()) {
        std::optional<std::int64_t> due;
        for (const auto& t : timers_)
            if (!due || t.due < *due) due = t.due;
        // Everything due so far is handled: whoever moved the clock may go on.
        board_.Publish(due.value_or(kNoTimerDue));
        // Timers fall due at the system clock's ticks: on the real clock, those due within one
        // tick of the first are served by one wake-up. The virtual clock is stepped exactly.
        if (due && !MachineClockIsVirtual()) {
            // With timers due at 10000, 20000 and 30000, the limit is 25625: the wait lasts until
            // 20000 and serves the first two, and the third gets its own wake-up.
            const std::int64_t first = *due;
            for (const auto& t : timers_)
                if (t.due > *due && t.due <= first + kTimerTickMicros) due = t.due;
        }
        wake_.WaitUntil(lock, due.value_or(kNoDeadline));
    }
    // Noted before the caller looks at the queue. Something arriving between the two costs one
    // needless look later and is not missed.
    seenGeneration_ = generation_;
}

bool ThreadQueue::WaitRunningSends(
    const std::function<bool()>& done,
    std::optional<std::chrono::steady_clock::time_point> realDeadline) {
    for (;;) {
        RunSentMessages();
        std::unique_lock lock(lock_);
        if (done()) return true;
        // A message that arrived after RunSentMessages returned has already given its
        // notification, so sleeping now could leave its sender waiting.
        if (!sent_.empty()) continue;
        if (realDeadline && std::chrono::steady_clock::now() >= *realDeadline) return false;
        wake_.WaitReal(lock, realDeadline);
    }
}

// The contents are swapped out under the lock and finished outside it, as releasing identifiers
// takes the registry's lock and `complete` runs code of the sender's side. Answering 0 lets those
// senders go on.
void ThreadQueue::Close() {
    std::deque<std::shared_ptr<SentMessage>> pending;
    std::vector<Timer> timers;
    {
        std::lock_guard lock(lock_);
        closed_ = true;
        pending.swap(sent_);
        timers.swap(timers_);
        posted_.clear();
    }
    for (const auto& t : timers)
        if (!t.hwnd) ReleaseThreadTimerId(t.id);
    for (auto& sent : pending) sent->complete(0);
}

}  // namespace nrv
