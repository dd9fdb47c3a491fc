// Services and the service control manager: the client calls (open the manager, create, open,
// start, control, query and delete services) and the calls a service program makes (connect its
// dispatcher, register its control handler, report its status). The manager is a program of the
// machine; every call here talks to it, so any process of the machine may. On Windows 95 and 98
// every call fails with ERROR_CALL_NOT_IMPLEMENTED.
#pragma once

#include "platform/include/security.h"
#include "platform/include/wintypes.h"

struct SC_HANDLE__ {
    int unused;
};
typedef SC_HANDLE__* SC_HANDLE;
typedef SC_HANDLE* LPSC_HANDLE;
typedef ULONG_PTR SERVICE_STATUS_HANDLE;

#define SERVICES_ACTIVE_DATABASE "ServicesActive"

// Rights on the manager.
#define SC_MANAGER_CONNECT 0x0001u
#define SC_MANAGER_CREATE_SERVICE 0x0002u
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004u
#define SC_MANAGER_LOCK 0x0008u
#define SC_MANAGER_QUERY_LOCK_STATUS 0x0010u
#define SC_MANAGER_MODIFY_BOOT_CONFIG 0x0020u
#define SC_MANAGER_ALL_ACCESS 0xF003Fu

// Rights on a service.
#define SERVICE_QUERY_CONFIG 0x0001u
#define SERVICE_CHANGE_CONFIG 0x0002u
#define SERVICE_QUERY_STATUS 0x0004u
#define SERVICE_ENUMERATE_DEPENDENTS 0x0008u
#define SERVICE_START 0x0010u
#define SERVICE_STOP 0x0020u
#define SERVICE_PAUSE_CONTINUE 0x0040u
#define SERVICE_INTERROGATE 0x0080u
#define SERVICE_USER_DEFINED_CONTROL 0x0100u
#define SERVICE_ALL_ACCESS 0xF01FFu

// Service types.
#define SERVICE_KERNEL_DRIVER 0x001u
#define SERVICE_FILE_SYSTEM_DRIVER 0x002u
#define SERVICE_WIN32_OWN_PROCESS 0x010u
#define SERVICE_WIN32_SHARE_PROCESS 0x020u
#define SERVICE_WIN32 (SERVICE_WIN32_OWN_PROCESS | SERVICE_WIN32_SHARE_PROCESS)
#define SERVICE_INTERACTIVE_PROCESS 0x100u

// Start types.
#define SERVICE_BOOT_START 0u
#define SERVICE_SYSTEM_START 1u
#define SERVICE_AUTO_START 2u
#define SERVICE_DEMAND_START 3u
#define SERVICE_DISABLED 4u

// Error control.
#define SERVICE_ERROR_IGNORE 0u
#define SERVICE_ERROR_NORMAL 1u
#define SERVICE_ERROR_SEVERE 2u
#define SERVICE_ERROR_CRITICAL 3u

// Current states.
#define SERVICE_STOPPED 1u
#define SERVICE_START_PENDING 2u
#define SERVICE_STOP_PENDING 3u
#define SERVICE_RUNNING 4u
#define SERVICE_CONTINUE_PENDING 5u
#define SERVICE_PAUSE_PENDING 6u
#define SERVICE_PAUSED 7u

// Controls; codes 128 to 255 are the service's own.
#define SERVICE_CONTROL_STOP 1u
#define SERVICE_CONTROL_PAUSE 2u
#define SERVICE_CONTROL_CONTINUE 3u
#define SERVICE_CONTROL_INTERROGATE 4u
#define SERVICE_CONTROL_SHUTDOWN 5u

// Controls accepted.
#define SERVICE_ACCEPT_STOP 0x01u
#define SERVICE_ACCEPT_PAUSE_CONTINUE 0x02u
#define SERVICE_ACCEPT_SHUTDOWN 0x04u

#define SERVICE_NO_CHANGE 0xFFFFFFFFu

typedef struct _SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
} SERVICE_STATUS, *LPSERVICE_STATUS;

typedef struct _QUERY_SERVICE_CONFIG {
    DWORD dwServiceType;
    DWORD dwStartType;
    DWORD dwErrorControl;
    LPSTR lpBinaryPathName;
    LPSTR lpLoadOrderGroup;
    DWORD dwTagId;
    LPSTR lpDependencies;
    LPSTR lpServiceStartName;
    LPSTR lpDisplayName;
} QUERY_SERVICE_CONFIG, *LPQUERY_SERVICE_CONFIG;

typedef void(WINAPI* LPSERVICE_MAIN_FUNCTION)(DWORD dwNumServicesArgs, LPSTR* lpServiceArgVectors);
typedef void(WINAPI* LPHANDLER_FUNCTION)(DWORD dwControl);

typedef struct _SERVICE_TABLE_ENTRY {
    LPSTR lpServiceName;
    LPSERVICE_MAIN_FUNCTION lpServiceProc;
} SERVICE_TABLE_ENTRY, *LPSERVICE_TABLE_ENTRY;

// The manager of this computer (lpMachineName null, empty or this computer's name; another
// computer gives RPC_S_SERVER_UNAVAILABLE) and its active database (null or
// SERVICES_ACTIVE_DATABASE; another gives ERROR_INVALID_NAME). Every right but connecting,
// enumerating and querying the lock needs an administrator or LocalSystem: others get
// ERROR_ACCESS_DENIED. RPC_S_SERVER_UNAVAILABLE also when the manager does not run (the machine
// has not booted).
SC_HANDLE OpenSCManager(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess);
// Enters the service under HKLM\System\CurrentControlSet\Services\<name>. ERROR_SERVICE_EXISTS
// for a name (or display name) in use, ERROR_SERVICE_MARKED_FOR_DELETE for one being removed,
// ERROR_INVALID_NAME, ERROR_INVALID_PARAMETER for a type, start type or error control the
// manager does not run. Only own-process services run, as LocalSystem (lpServiceStartName null
// or "LocalSystem"); dependencies, groups and tags are not kept.
SC_HANDLE CreateService(SC_HANDLE hSCManager, LPCSTR lpServiceName, LPCSTR lpDisplayName,
                        DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType,
                        DWORD dwErrorControl, LPCSTR lpBinaryPathName, LPCSTR lpLoadOrderGroup,
                        LPDWORD lpdwTagId, LPCSTR lpDependencies, LPCSTR lpServiceStartName,
                        LPCSTR lpPassword);
// ERROR_SERVICE_DOES_NOT_EXIST for an unknown name. Ordinary users may query, interrogate and
// send the service's own controls; starting, stopping, changing and deleting need an
// administrator or LocalSystem.
SC_HANDLE OpenService(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess);
// Marks the service for deletion (DeleteFlag); it leaves the registry as soon as it is stopped.
// ERROR_SERVICE_MARKED_FOR_DELETE when already marked.
BOOL DeleteService(SC_HANDLE hService);
// Runs the service's program (a bare image name is found in the system directory) as
// LocalSystem and returns once its dispatcher has begun the service main routine, whose
// argument list is the service's name followed by the arguments given here.
// ERROR_SERVICE_ALREADY_RUNNING, ERROR_SERVICE_DISABLED, ERROR_SERVICE_MARKED_FOR_DELETE,
// ERROR_FILE_NOT_FOUND for a missing program, ERROR_SERVICE_REQUEST_TIMEOUT when the program
// does not connect its dispatcher in time, ERROR_PROCESS_ABORTED when it ends before.
BOOL StartService(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCSTR* lpServiceArgVectors);
// Hands the control to the service's handler and gives back the status it reported (also on
// failure, where a status is known). ERROR_SERVICE_NOT_ACTIVE when it is not running,
// ERROR_INVALID_SERVICE_CONTROL for a control it does not accept (or an unknown code),
// ERROR_SERVICE_CANNOT_ACCEPT_CTRL while it is pending, ERROR_SERVICE_REQUEST_TIMEOUT when its
// handler does not return in time.
BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus);
BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus);
// The configuration in the caller's buffer; ERROR_INSUFFICIENT_BUFFER with the size needed.
BOOL QueryServiceConfig(SC_HANDLE hService, LPQUERY_SERVICE_CONFIG lpServiceConfig, DWORD cbBufSize,
                        LPDWORD pcbBytesNeeded);
BOOL CloseServiceHandle(SC_HANDLE hSCObject);

// Connects the calling thread to the manager as the dispatcher of this service process and
// returns when its service has stopped. ERROR_FAILED_SERVICE_CONTROLLER_CONNECT when the manager
// did not start this process as a service.
BOOL StartServiceCtrlDispatcher(const SERVICE_TABLE_ENTRY* lpServiceStartTable);
// Only from a process whose dispatcher runs that service; 0 with ERROR_SERVICE_DOES_NOT_EXIST
// otherwise.
SERVICE_STATUS_HANDLE RegisterServiceCtrlHandler(LPCSTR lpServiceName,
                                                 LPHANDLER_FUNCTION lpHandlerProc);
// ERROR_INVALID_HANDLE for a handle RegisterServiceCtrlHandler did not give, ERROR_INVALID_DATA
// for an unknown state.
BOOL SetServiceStatus(SERVICE_STATUS_HANDLE hServiceStatus, LPSERVICE_STATUS lpServiceStatus);
