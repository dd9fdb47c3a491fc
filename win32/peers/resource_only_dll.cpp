// A DLL that is its resources only (the event message file): loaded as data, it runs nothing.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
