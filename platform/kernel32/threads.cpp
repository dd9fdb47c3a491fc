#include "platform/include/threads.h"
#include "platform/base/handle_table.h"
#include "platform/include/nrv/extensions.h"

#include <pthread.h>
#include <unistd.h>

#include <mutex>

#include "platform/machine/machine_wait.h"

namespace nrv {
namespace {

class ThreadObject : public KernelObject {
public:
    DWORD Wait(DWORD timeoutMs) override {
        std::unique_lock lock(lock_);
        bool ended =
            WaitForMachineTime(lock, changed_, MachineDeadline(timeoutMs), [&] { return ended_; });
        return ended ? WAIT_OBJECT_0 : static_cast<DWORD>(WAIT_TIMEOUT);
    }

    void SetId(DWORD id) {
        std::lock_guard lock(lock_);
        id_ = id;
        changed_.NotifyAll();
    }
    DWORD AwaitId() {
        std::unique_lock lock(lock_);
        while (id_ == 0) changed_.WaitReal(lock, std::nullopt);
        return id_;
    }
    void SetExitCode(DWORD code) {
        std::lock_guard lock(lock_);
        exitCode_ = code;
    }
    void MarkEnded() {
        std::lock_guard lock(lock_);
        ended_ = true;
        changed_.NotifyAll();
    }
    DWORD ExitCode() {
        std::lock_guard lock(lock_);
        return ended_ ? exitCode_ : STILL_ACTIVE;
    }

private:
    std::mutex lock_;
    MachineCondition changed_;
    DWORD id_ = 0;
    DWORD exitCode_ = 0;
    bool ended_ = false;
};

// Marks the thread ended when its thread-local state goes, after everything the thread built
// later (its message queue and windows) has gone.
struct ThreadEndMark {
    std::shared_ptr<ThreadObject> object;
    ~ThreadEndMark() {
        if (object) object->MarkEnded();
    }
};
thread_local ThreadEndMark t_endMark;

struct StartInfo {
    std::shared_ptr<ThreadObject> object;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

void* ThreadMain(void* raw) {
    std::unique_ptr<StartInfo> start(static_cast<StartInfo*>(raw));
    t_endMark.object = start->object;
    start->object->SetId(GetCurrentThreadId());
    DWORD code = start->routine(start->parameter);
    t_endMark.object->SetExitCode(code);
    return nullptr;
}

}  // namespace
}  // namespace nrv

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (!lpStartAddress || dwCreationFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<nrv::ThreadObject>();
    auto* start = new nrv::StartInfo{object, lpStartAddress, lpParameter};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    std::size_t defaultStack = 0;
    pthread_attr_getstacksize(&attr, &defaultStack);
    if (dwStackSize > defaultStack) pthread_attr_setstacksize(&attr, dwStackSize);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, nrv::ThreadMain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    DWORD id = object->AwaitId();
    if (lpThreadId) *lpThreadId = id;
    return nrv::RegisterHandle(object);
}

DWORD GetCurrentThreadId() {
    thread_local DWORD id = static_cast<DWORD>(gettid());
    return id;
}

void ExitThread(DWORD dwExitCode) {
    if (nrv::t_endMark.object) nrv::t_endMark.object->SetExitCode(dwExitCode);
    pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    auto thread = nrv::LookupHandleAs<nrv::ThreadObject>(hThread);
    if (!thread || !lpExitCode) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = thread->ExitCode();
    return TRUE;
}
