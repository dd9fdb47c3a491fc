// Modules (DLLs) of the process: loading by name, reference counts and exports. A machine DLL is
// a shared library in the machine's drive; the system modules are built in (builtin_modules.h);
// a test may register an in-process module under a DLL name, which then wins over every file
// (platform/include/nrv/in_process_modules.h).
#pragma once

#include "platform/include/wintypes.h"

// A name without extension gets ".DLL" ("name." means: no extension). In-process and built-in
// modules are matched by the name alone, also when a path is given. A bare name is first matched
// against the modules already loaded, then looked for in the application's directory, the system
// directory and the Windows directory (never the current directory), without regard to case.
// Fails with ERROR_MOD_NOT_FOUND, ERROR_ACCESS_DENIED (a path leading out of the machine) or
// ERROR_BAD_EXE_FORMAT (a file that is no shared library). Each load counts a reference.
HMODULE LoadLibrary(LPCSTR lpLibFileName);
// Drops one reference; the last one unloads the module. System modules loaded at start stay.
BOOL FreeLibrary(HMODULE hLibModule);

// A machine DLL's entry, as Windows calls it: exported as
//   BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
// it is called with DLL_PROCESS_ATTACH on each load that makes the module loaded (a first load,
// or the first again after its last FreeLibrary), and with DLL_PROCESS_DETACH on the last
// FreeLibrary; whatever the DLL holds for its callers ends there, and its next attach starts
// afresh. FALSE from the attach fails the load with ERROR_DLL_INIT_FAILED, after its detach.
// The image of a DLL with an entry stays mapped after its last FreeLibrary, and a later load of
// the same name re-attaches it while the machine's file and the directories searched before it
// are unchanged; a DLL without one is unmapped at its last FreeLibrary.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
using DllEntryFn = BOOL(WINAPI*)(HINSTANCE module, DWORD reason, LPVOID reserved);
// Exports by name, of the module itself only (not of the libraries it uses); null = the program.
// Fails with ERROR_PROC_NOT_FOUND (also for ordinals) or ERROR_MOD_NOT_FOUND.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// A module already loaded, without counting a reference; null gives the program's own module.
HMODULE GetModuleHandle(LPCSTR lpModuleName);
