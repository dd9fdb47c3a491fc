// How a machine DLL exports a function by name: C linkage, and seen from outside the shared
// library (the Win32 build names its exports in the DLL's module definition file instead).
#pragma once

#ifdef _WIN32
#define NRV_DLL_EXPORT extern "C"
#else
#define NRV_DLL_EXPORT extern "C" __attribute__((visibility("default")))
#endif
