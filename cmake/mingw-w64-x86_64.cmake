# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (`./nrv build --win32`): the real
# Windows headers and import libraries, the POSIX-threads flavour of the C++ runtime (std::thread
# and std::mutex), windres for resources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NRV_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${NRV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NRV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NRV_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${NRV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
