// The message queue of one thread: posted messages, messages sent from other threads and
// processes, the quit request and the thread's timers. Any thread may post, send or set timers;
// only the owning thread takes messages out.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/include/user_messages.h"
#include "platform/include/user_timers.h"
#include "platform/machine/machine_wait.h"
#include "platform/machine/timer_board.h"

namespace nrv {

// A message sent to a window of this thread by another thread or process. `complete` runs once,
// on the owning thread, with the window procedure's answer (0 when the window or thread is gone).
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::function<void(LRESULT)> complete;
};

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD threadId) : threadId_(threadId) {}
    DWORD ThreadId() const { return threadId_; }

    // False when the thread has ended.
    bool Post(const MSG& msg);
    // Posts ahead of the keyboard and mouse input still queued, as the characters TranslateMessage
    // makes of a key come before the keys typed after it.
    bool PostAheadOfInput(const MSG& msg);
    bool Send(std::shared_ptr<SentMessage> sent);
    void PostQuit(int exitCode);
    // Makes a waiting GetMessage look again (a window of the thread needs painting, say).
    void Wake();

    // A window timer keeps the identifier asked for; a thread timer (hwnd null) keeps it only when
    // it names one of the thread's timers already, and otherwise gets one of the system's.
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    void KillWindowTimers(HWND hwnd);
    // Whether `proc` is the procedure of one of the thread's timers (DispatchMessage calls no
    // other).
    bool IsTimerProc(TIMERPROC proc);
    std::optional<std::int64_t> NextTimerDue();

    // Owner thread: runs the messages sent to it; false when there were none.
    bool RunSentMessages();
    // Owner thread: the next posted message matching the filter, then the quit request.
    bool TakePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
    bool TakeQuit(MSG* msg, bool remove);
    // Owner thread: a WM_TIMER for the earliest timer that is due and matches the filter; removing
    // it schedules the timer's next period from now.
    bool TakeDueTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
    // Owner thread: blocks until something arrives or a timer falls due.
    void WaitForWork();
    // Owner thread: waits, running messages sent to it meanwhile, until `done()` (read under
    // Lock()) holds or the real deadline passes. Returns done().
    bool WaitRunningSends(const std::function<bool()>& done,
                          std::optional<std::chrono::steady_clock::time_point> realDeadline);

    // The thread ended: later posts and sends fail, pending sends complete with 0.
    void Close();

    std::mutex& Lock() { return lock_; }
    // Tells the owner, waiting in WaitRunningSends or WaitForWork, that something changed.
    void NotifyLocked() {
        ++generation_;
        wake_.NotifyAll();
    }

private:
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        TIMERPROC proc;
        UINT periodMs;
        std::int64_t due;
        std::uint64_t order;
    };

    bool Matches(HWND msgHwnd, UINT message, HWND filter, UINT min, UINT max) const;
    std::vector<Timer>::iterator FindTimer(HWND hwnd, UINT_PTR id);
    UINT_PTR NewThreadTimerId();
    bool HasWorkLocked();

    const DWORD threadId_;
    std::mutex lock_;
    MachineCondition wake_;
    std::deque<MSG> posted_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    std::vector<Timer> timers_;
    std::uint64_t timerOrder_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t seenGeneration_ = 0;
    bool quit_ = false;
    int quitCode_ = 0;
    bool closed_ = false;
    TimerBoardEntry board_;  // under lock_
};

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> CurrentThreadQueue();
// The queue of a thread of this process that has one; null otherwise.
std::shared_ptr<ThreadQueue> FindThreadQueue(DWORD threadId);
// Whether the calling thread is running a message sent from elsewhere.
bool InSentMessage();

// Called when a thread's queue goes, before it is closed: the window system drops the thread's
// windows.
void SetThreadEndHandler(void (*handler)(DWORD threadId));

}  // namespace nrv
