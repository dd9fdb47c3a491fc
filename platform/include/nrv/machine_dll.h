// How a machine DLL exports a function by name: C linkage, and seen from outside the shared
// library (the Win32 build names its exports in the DLL's module definition file instead).
#pragma once

#ifdef _WIN32
#define NRV_DLL_EXPORT extern "C"
#else
#define NRV_DLL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The entry (DllMain, platform/include/modules.h) of a DLL that holds nothing for its callers
// from one call to the next: nothing to start at its attach or end at its detach, so its image
// may stay mapped between loads.
#define NRV_DLL_STATELESS_ENTRY()                                  \
    NRV_DLL_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { \
        return TRUE;                                               \
    }
