// Events and mutexes. Named ones are machine-wide: every process of the machine that names one
// reaches the same object, which lives while any handle to it is open (a killed process's handles
// go with it). Unnamed ones belong to the process that made them. Wait on them with
// WaitForSingleObject (platform/include/handles.h); rights and descriptors are in
// platform/include/security.h.
#pragma once

#include "platform/include/security.h"
#include "platform/include/wintypes.h"

#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x3u)
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | MUTEX_MODIFY_STATE)

// A new object sets the last error to 0; an existing one of that name gives a handle to it with
// ERROR_ALREADY_EXISTS (its reset mode, state and owner stay as they are). NULL with
// ERROR_INVALID_HANDLE when the name belongs to a mutex (an event), ERROR_ACCESS_DENIED when the
// caller may not have every right to the existing object.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                   LPCSTR lpName);
// NULL with ERROR_FILE_NOT_FOUND when no object has the name.
HANDLE OpenEvent(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
// Wakes the threads waiting at this moment (one of them for an auto-reset event) and leaves the
// event non-signalled. Pulses closer together than a waiter looks may reach it as one.
BOOL PulseEvent(HANDLE hEvent);

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HANDLE OpenMutex(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// FALSE with ERROR_NOT_OWNER unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE hMutex);
