// NRVBKUP.EXE: a proactive backup product's agent as other programs see it from outside: a
// process of the product's program name that runs until the machine shuts down, holding the
// named mutex the product holds (--mutex NAME) when it has one. It does no backing up.
#include <cstdio>
#include <cstring>

#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"

int main(int argc, char** argv) {
    const char* mutexName = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "/?") == 0) {
            std::puts(
                "NRVBKUP.EXE [--mutex NAME]: stands in for a backup product's agent until the "
                "machine shuts down, holding the mutex NAME.");
            return 0;
        }
        if (std::strcmp(argv[i], "--mutex") == 0 && i + 1 < argc) {
            mutexName = argv[++i];
        } else {
            std::fprintf(stderr, "NRVBKUP.EXE: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    HANDLE mutex = nullptr;
    if (mutexName && !(mutex = CreateMutex(nullptr, FALSE, mutexName))) {
        std::fprintf(stderr, "NRVBKUP.EXE: cannot create %s (error %u)\n", mutexName,
                     GetLastError());
        return 1;
    }
    // The shut-down ends the process; its handles go with it.
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, INFINITE);
    return 0;
}
