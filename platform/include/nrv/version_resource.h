// How a machine DLL or program carries its version resource.
//
// A module defines one exported, zero-terminated JSON text named `nrv_version_resource`:
//
//   NRV_VERSION_RESOURCE(R"({"Translation": [[1046, 1252]],
//                            "StringFileInfo": {"041604E4": {"FileVersion": "4.36"}}})")
//
// "Translation" lists (language, code page) pairs, as \VarFileInfo\Translation gives them;
// "StringFileInfo" maps "LLLLCCCC" (language and code page in hexadecimal) to its string values.
// GetFileVersionInfo reads the text from the file without running the module's code for the
// caller, and VerQueryValue answers from it.
#pragma once

#define NRV_VERSION_RESOURCE(json) \
    extern "C" __attribute__((visibility("default"), used)) const char nrv_version_resource[] = json

// The symbol GetFileVersionInfo looks for.
#define NRV_VERSION_RESOURCE_SYMBOL "nrv_version_resource"
