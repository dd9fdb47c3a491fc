// TESTPROG.EXE: a machine program for tests. Its arguments are steps, done in order:
//   report FILE           writes image path, command line, current directory, identity, argv and
//                         the name the kernel gives the process to the host file FILE ("-":
//                         standard output)
//   out TEXT / err TEXT   writes TEXT and a line break to standard output / error
//   cat                   copies standard input to standard output
//   create-event NAME     creates an auto-reset event (create-manual-event: manual reset) and holds
//   it set-event NAME / pulse-event NAME wait-event NAME MS    waits for the event; ends with exit
//   code 3 unless it was signalled create-mutex NAME     creates a mutex it owns and holds it
//   create-admin-mutex NAME   creates a mutex restricted to administrators (others may wait)
//   ignore-term           ignores SIGTERM from now on
//   windows N             makes N top-level windows of its main thread, which it never pumps
//                         after (with sleep: a program whose windows all hang); prints "windows"
//   run COMMANDLINE       starts COMMANDLINE with CreateProcess, as it is, and waits for it; ends
//                         with its exit code unless it is 0
//   draw                  draws an ellipse and measures a word on a memory context; prints
//                         "ellipse B error E extent W" (E: the last error after the ellipse)
//   sleep                 waits until killed
//   exit N                ends with exit code N (ExitProcess)
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/include/handles.h"
#include "platform/include/nrv/security_descriptors.h"
#include "platform/include/processes.h"
#include "platform/include/sync_objects.h"
#include "platform/include/user_windows.h"
#include "platform/include/wingdi.h"
#include "platform/machine/machine.h"

namespace {

[[noreturn]] void Die(const std::string& what) {
    std::cerr << "TESTPROG: " << what << " (error " << GetLastError() << ")\n";
    std::exit(100);
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void Report(const std::string& file, int argc, char** argv) {
    std::ofstream f;
    if (file != "-") f.open(file);
    std::ostream& out = file == "-" ? std::cout : f;
    nrv::Identity id = nrv::Machine::Current().CurrentIdentity();
    out << "image=" << Env("NRV_IMAGE") << "\n"
        << "cmdline=" << GetCommandLine() << "\n"
        << "cwd=" << Env("NRV_CWD") << "\n"
        << "identity=" << id.user << (id.localSystem ? " LocalSystem" : "") << "\n"
        << "argc=" << argc << "\n";
    for (int i = 0; i < argc; ++i) out << "argv=" << argv[i] << "\n";
    std::string name;
    std::getline(std::ifstream("/proc/self/comm"), name);
    out << "name=" << name << "\n";
    out.flush();
}

HANDLE OpenForModify(const std::string& name) {
    HANDLE h = OpenEvent(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (!h) Die("cannot open event " + name);
    return h;
}

HANDLE AdminMutex(const std::string& name) {
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    nrv::RestrictToAdministrators(&sd, SYNCHRONIZE);
    SECURITY_ATTRIBUTES sa = {sizeof sa, &sd, FALSE};
    return CreateMutex(&sa, FALSE, name.c_str());
}

void MakeWindows(int count) {
    WNDCLASS cls{};
    cls.lpfnWndProc = DefWindowProc;
    cls.lpszClassName = "TestProgWindow";
    if (!RegisterClass(&cls)) Die("cannot register the window class");
    for (int i = 0; i < count; ++i)
        if (!CreateWindowEx(0, cls.lpszClassName, "TESTPROG", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                            nullptr, nullptr, nullptr))
            Die("cannot create window " + std::to_string(i));
    std::cout << "windows" << std::endl;
}

void Draw() {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateBitmap(20, 20, 1, 32, nullptr));
    SetLastError(ERROR_SUCCESS);
    const BOOL drawn = Ellipse(dc, 2, 2, 18, 18);
    const DWORD error = GetLastError();
    SIZE extent{};
    GetTextExtentPoint32(dc, "Alerta", 6, &extent);
    std::cout << "ellipse " << drawn << " error " << error << " extent " << extent.cx << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string step = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Die(step + " needs a value");
            return argv[++i];
        };
        if (step == "report") {
            Report(next(), argc, argv);
        } else if (step == "out") {
            std::cout << next() << std::endl;
        } else if (step == "err") {
            std::cerr << next() << std::endl;
        } else if (step == "cat") {
            std::cout << std::cin.rdbuf() << std::flush;
        } else if (step == "create-event" || step == "create-manual-event") {
            std::string name = next();
            if (!CreateEvent(nullptr, step == "create-manual-event", FALSE, name.c_str()))
                Die("cannot create " + name);
        } else if (step == "set-event") {
            if (!SetEvent(OpenForModify(next()))) Die("SetEvent failed");
        } else if (step == "pulse-event") {
            if (!PulseEvent(OpenForModify(next()))) Die("PulseEvent failed");
        } else if (step == "wait-event") {
            std::string name = next();
            DWORD ms = static_cast<DWORD>(std::stoul(next()));
            HANDLE h = OpenEvent(SYNCHRONIZE, FALSE, name.c_str());
            if (!h) Die("cannot open event " + name);
            if (WaitForSingleObject(h, ms) != WAIT_OBJECT_0) return 3;
        } else if (step == "create-mutex") {
            std::string name = next();
            if (!CreateMutex(nullptr, TRUE, name.c_str())) Die("cannot create " + name);
        } else if (step == "create-admin-mutex") {
            std::string name = next();
            if (!AdminMutex(name)) Die("cannot create " + name);
        } else if (step == "ignore-term") {
            signal(SIGTERM, SIG_IGN);
        } else if (step == "windows") {
            MakeWindows(std::atoi(next().c_str()));
        } else if (step == "run") {
            std::string line = next();
            STARTUPINFO startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started{};
            if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &started))
                Die("cannot start " + line);
            WaitForSingleObject(started.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(started.hProcess, &code);
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
            if (code != 0) return static_cast<int>(code);
        } else if (step == "draw") {
            Draw();
        } else if (step == "sleep") {
            for (;;) pause();
        } else if (step == "exit") {
            ExitProcess(static_cast<UINT>(std::atoi(next().c_str())));
        } else {
            Die("unknown step " + step);
        }
    }
    return 0;
}
