// What each API answers when the machine below it fails: the table of docs/errors.md.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/include/event_log.h"
#include "platform/include/file_time.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/nrv/message_table.h"
#include "platform/include/nrv/security_descriptors.h"
#include "platform/include/os_version.h"
#include "platform/include/print_dialog.h"
#include "platform/include/processes.h"
#include "platform/include/registry.h"
#include "platform/include/security.h"
#include "platform/include/shell_notify_icon.h"
#include "platform/include/sync_objects.h"
#include "platform/include/system_info.h"
#include "platform/include/threads.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_timers.h"
#include "platform/include/user_windows.h"
#include "platform/include/version_info.h"
#include "platform/include/winsvc.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

// The last error a call left when it answered its failure; 0 when it succeeded.
DWORD ErrorIf(bool failed) {
    return failed ? GetLastError() : 0;
}

const HWND kNoSuchWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7ffe));

struct ApiAnswer {
    const char* api;
    std::function<DWORD()> call;  // the error it reports (a registry call: its result)
};

// The handles a program would hold from before its machine became unreadable.
struct Held {
    HANDLE event = nullptr;
    HANDLE mutex = nullptr;
    HANDLE source = nullptr;
    HKEY key = nullptr;
    HWND window = nullptr;
    HMODULE kernel32 = nullptr;
};

std::vector<ApiAnswer> Answers(const Held& held) {
    return {
        {"CreateEvent (named)", [] { return ErrorIf(!CreateEvent(nullptr, TRUE, FALSE, "e2")); }},
        {"OpenEvent", [] { return ErrorIf(!OpenEvent(EVENT_ALL_ACCESS, FALSE, "e1")); }},
        {"CreateMutex (named)", [] { return ErrorIf(!CreateMutex(nullptr, FALSE, "m2")); }},
        {"OpenMutex", [] { return ErrorIf(!OpenMutex(MUTEX_ALL_ACCESS, FALSE, "m1")); }},
        {"SetEvent", [&] { return ErrorIf(!SetEvent(held.event)); }},
        {"ResetEvent", [&] { return ErrorIf(!ResetEvent(held.event)); }},
        {"PulseEvent", [&] { return ErrorIf(!PulseEvent(held.event)); }},
        {"ReleaseMutex", [&] { return ErrorIf(!ReleaseMutex(held.mutex)); }},
        {"WaitForSingleObject",
         [&] { return ErrorIf(WaitForSingleObject(held.event, 0) == WAIT_FAILED); }},
        {"GetKernelObjectCreator",
         [&] {
             nrv::Identity who;
             return ErrorIf(!nrv::GetKernelObjectCreator(held.event, &who));
         }},
        {"CreateProcess",
         [] {
             STARTUPINFO si{};
             si.cb = sizeof si;
             PROCESS_INFORMATION pi{};
             char line[] = "TESTPROG.EXE";
             return ErrorIf(!CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr,
                                           nullptr, &si, &pi));
         }},
        {"CreateFile",
         [] {
             return ErrorIf(CreateFile("C:\\x.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                       nullptr) == INVALID_HANDLE_VALUE);
         }},
        {"LoadLibrary (a file)", [] { return ErrorIf(!LoadLibrary("C:\\X\\TESTVER.DLL")); }},
        {"GetModuleHandle (a file)", [] { return ErrorIf(!GetModuleHandle("C:\\X\\A.DLL")); }},
        {"GetProcAddress (KERNEL32)",
         [&] { return ErrorIf(!GetProcAddress(held.kernel32, "GetVersionEx")); }},
        {"GetFileVersionInfoSize",
         [] { return ErrorIf(!GetFileVersionInfoSize("A.DLL", nullptr)); }},
        {"ReadMessageTableFile",
         [] {
             nrv::MessageTable table;
             return nrv::ReadMessageTableFile("C:\\A.DLL", table);
         }},
        {"GetWindowsDirectory",
         [] {
             char dir[MAX_PATH];
             return ErrorIf(GetWindowsDirectory(dir, sizeof dir) == 0);
         }},
        {"GetSystemDirectory",
         [] {
             char dir[MAX_PATH];
             return ErrorIf(GetSystemDirectory(dir, sizeof dir) == 0);
         }},
        {"GetComputerName",
         [] {
             char name[64];
             DWORD size = sizeof name;
             return ErrorIf(!GetComputerName(name, &size));
         }},
        {"GetUserName",
         [] {
             char name[64];
             DWORD size = sizeof name;
             return ErrorIf(!GetUserName(name, &size));
         }},
        {"GetVersionEx",
         [] {
             OSVERSIONINFO v{};
             v.dwOSVersionInfoSize = sizeof v;
             return ErrorIf(!GetVersionEx(&v));
         }},
        {"GetTickCount", [] { return ErrorIf(GetTickCount() == 0); }},
        {"GetSystemTime (zeros)",
         [] {
             SYSTEMTIME t{};
             t.wYear = 1;
             GetSystemTime(&t);
             return ErrorIf(t.wYear == 0);
         }},
        {"GetLocalTime (zeros)",
         [] {
             SYSTEMTIME t{};
             t.wYear = 1;
             GetLocalTime(&t);
             return ErrorIf(t.wYear == 0);
         }},
        {"GetSystemTimeAsFileTime (zero)",
         [] {
             FILETIME t{1, 1};
             GetSystemTimeAsFileTime(&t);
             return ErrorIf(t.dwLowDateTime == 0 && t.dwHighDateTime == 0);
         }},
        {"Sleep (returns at once)",
         [] {
             Sleep(1);
             return GetLastError();
         }},
        {"FileTimeToLocalFileTime",
         [] {
             FILETIME utc{0, 30000000}, local{};
             return ErrorIf(!FileTimeToLocalFileTime(&utc, &local));
         }},
        {"time (-1)", [] { return ErrorIf(nrv::MachineTime(nullptr) == -1); }},
        {"localtime (null)",
         [] {
             std::time_t t = 0;
             return ErrorIf(!nrv::MachineLocaltime(&t));
         }},
        {"mktime (-1)",
         [] {
             std::tm tm{};
             tm.tm_year = 100;
             tm.tm_mday = 1;
             return ErrorIf(nrv::MachineMktime(&tm) == -1);
         }},
        {"EveryoneAccessOf",
         [] {
             SECURITY_DESCRIPTOR sd;
             InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
             nrv::RestrictToAdministrators(&sd, SYNCHRONIZE);
             SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
             ACCESS_MASK access = 0;
             return ErrorIf(!nrv::EveryoneAccessOf(&sa, EVENT_ALL_ACCESS, access));
         }},
        {"RegOpenKeyEx",
         [] {
             HKEY k = nullptr;
             return static_cast<DWORD>(
                 RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &k));
         }},
        {"RegCreateKeyEx",
         [] {
             HKEY k = nullptr;
             return static_cast<DWORD>(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\X", 0, nullptr,
                                                      0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
         }},
        {"RegSetValueEx",
         [&] {
             DWORD one = 1;
             return static_cast<DWORD>(RegSetValueEx(
                 held.key, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one));
         }},
        {"RegQueryValueEx",
         [&] {
             return static_cast<DWORD>(
                 RegQueryValueEx(held.key, "v", nullptr, nullptr, nullptr, nullptr));
         }},
        {"RegEnumKeyEx",
         [&] {
             char name[64];
             DWORD size = sizeof name;
             return static_cast<DWORD>(
                 RegEnumKeyEx(held.key, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
         }},
        {"RegDeleteValue", [&] { return static_cast<DWORD>(RegDeleteValue(held.key, "v")); }},
        {"RegisterEventSource", [] { return ErrorIf(!RegisterEventSource(nullptr, "NRVALERT")); }},
        {"ReportEvent",
         [&] {
             return ErrorIf(!ReportEvent(held.source, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 0, 0,
                                         nullptr, nullptr));
         }},
        {"CreateWindowEx (top-level)",
         [] {
             return ErrorIf(!CreateWindowEx(0, "NrvUnreadable", "w", 0, 0, 0, 10, 10, nullptr,
                                            nullptr, nullptr, nullptr));
         }},
        {"RegisterWindowMessage", [] { return ErrorIf(!RegisterWindowMessage("NRV TEST")); }},
        {"PostMessage (HWND_BROADCAST)",
         [] { return ErrorIf(!PostMessage(HWND_BROADCAST, WM_NULL, 0, 0)); }},
        {"PostMessage", [] { return ErrorIf(!PostMessage(kNoSuchWindow, WM_NULL, 0, 0)); }},
        {"PostMessage (own window)",
         [&] { return ErrorIf(!PostMessage(held.window, WM_NULL, 0, 0)); }},
        {"PostThreadMessage",
         [] { return ErrorIf(!PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0)); }},
        {"SendMessage",
         [] {
             SetLastError(0);
             SendMessage(kNoSuchWindow, WM_NULL, 0, 0);
             return GetLastError();
         }},
        {"PeekMessage",
         [] {
             MSG msg;
             return ErrorIf(!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
         }},
        {"GetMessage (-1)",
         [] {
             MSG msg;
             return ErrorIf(GetMessage(&msg, nullptr, 0, 0) == -1);
         }},
        {"WaitMessage", [] { return ErrorIf(!WaitMessage()); }},
        {"SetTimer", [] { return ErrorIf(!SetTimer(nullptr, 0, 1000, nullptr)); }},
        {"SetTimer (another's window)",
         [] { return ErrorIf(!SetTimer(kNoSuchWindow, 1, 1000, nullptr)); }},
        {"IsWindow", [] { return ErrorIf(!IsWindow(kNoSuchWindow)); }},
        {"IsWindowVisible", [] { return ErrorIf(!IsWindowVisible(kNoSuchWindow)); }},
        {"GetWindowText",
         [] {
             char text[16];
             return ErrorIf(!GetWindowText(kNoSuchWindow, text, sizeof text));
         }},
        {"GetWindowTextLength", [] { return ErrorIf(!GetWindowTextLength(kNoSuchWindow)); }},
        {"GetClassName",
         [] {
             char name[16];
             return ErrorIf(!GetClassName(kNoSuchWindow, name, sizeof name));
         }},
        {"GetWindowThreadProcessId",
         [] { return ErrorIf(!GetWindowThreadProcessId(kNoSuchWindow, nullptr)); }},
        {"ShowWindow (another's window)",
         [] {
             SetLastError(0);
             ShowWindow(kNoSuchWindow, SW_SHOW);
             return GetLastError();
         }},
        {"EnumWindows", [] { return ErrorIf(!EnumWindows([](HWND, LPARAM) { return TRUE; }, 0)); }},
        {"SetForegroundWindow", [&] { return ErrorIf(!SetForegroundWindow(held.window)); }},
        {"GetForegroundWindow", [] { return ErrorIf(!GetForegroundWindow()); }},
        {"OpenSCManager",
         [] { return ErrorIf(!OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT)); }},
        {"Shell_NotifyIcon",
         [&] {
             NOTIFYICONDATA data{};
             data.cbSize = sizeof data;
             data.hWnd = held.window;
             return ErrorIf(!Shell_NotifyIcon(NIM_ADD, &data));
         }},
        {"PrintDlg (last error)",
         [] {
             PRINTDLG pd{};
             pd.lStructSize = sizeof pd;
             pd.Flags = PD_RETURNDEFAULT;
             if (PrintDlg(&pd) || CommDlgExtendedError() != PDERR_NODEFAULTPRN) return DWORD{0};
             return GetLastError();
         }},
    };
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

LRESULT CALLBACK Quiet(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

// Every API answers ERROR_NOT_READY once its machine's settings cannot be read (a machine.json
// damaged under a running program), whether it reaches the machine through a database, the clock,
// a path or the settings themselves; nothing throws through a call.
TEST(UnreadableMachine, EveryApiAnswersNotReady) {
    nrvtest::TestMachine m;
    WNDCLASS cls{};
    cls.lpfnWndProc = Quiet;
    cls.lpszClassName = "NrvUnreadable";
    ASSERT_TRUE(RegisterClass(&cls));
    Held held;
    held.event = CreateEvent(nullptr, TRUE, FALSE, "e1");
    held.mutex = CreateMutex(nullptr, TRUE, "m1");
    held.source = RegisterEventSource(nullptr, "NRVALERT");
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Nrv", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &held.key, nullptr),
              ERROR_SUCCESS);
    held.window = CreateWindowEx(0, "NrvUnreadable", "held", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    held.kernel32 = GetModuleHandle("KERNEL32.DLL");
    ASSERT_TRUE(held.event && held.mutex && held.source && held.window && held.kernel32);

    const auto settings = m.Root() / "machine.json";
    const std::string kept = ReadAll(settings);
    std::ofstream(settings, std::ios::trunc) << "{ damaged";
    nrv::Machine::Use(m.Root());
    for (const auto& answer : Answers(held)) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(answer.call(), static_cast<DWORD>(ERROR_NOT_READY)) << answer.api;
    }
    std::ofstream(settings, std::ios::trunc) << kept;
    m.Select();
    EXPECT_TRUE(DestroyWindow(held.window));
    RegCloseKey(held.key);
    DeregisterEventSource(held.source);
    CloseHandle(held.mutex);
    CloseHandle(held.event);
    UnregisterClass("NrvUnreadable", nullptr);
}

// A damaged database gives the code of its kind; the file is kept as it is.
TEST(UnreadableMachine, ADamagedStoreGivesItsKindsCode) {
    struct Case {
        const char* database;
        DWORD expected;
        std::function<DWORD()> call;
    };
    const Case cases[] = {
        {"registry", ERROR_REGISTRY_CORRUPT,
         [] {
             HKEY k = nullptr;
             return static_cast<DWORD>(
                 RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &k));
         }},
        {"objects", ERROR_FILE_CORRUPT,
         [] { return ErrorIf(!CreateEvent(nullptr, TRUE, FALSE, "fresh")); }},
        {"desktop", ERROR_FILE_CORRUPT,
         [] { return ErrorIf(!RegisterWindowMessage("NRV DAMAGED")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        nrvtest::TestMachine m;
        const auto file = m.Root() / (std::string(c.database) + ".db");
        std::filesystem::remove(file.string() + "-wal");
        std::filesystem::remove(file.string() + "-shm");
        const std::string garbage(8192, 'x');
        std::ofstream(file, std::ios::binary | std::ios::trunc) << garbage;
        DWORD answer = 0;
        std::thread([&] { answer = c.call(); }).join();  // a fresh connection, as a new process
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(ReadAll(file), garbage);
    }
}

}  // namespace
