// Comparing byte strings without regard to the case of ASCII letters, as the probes and the
// command words compare names.
#pragma once

#include <cctype>
#include <cstddef>

inline int CompareNoCase(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

inline bool EqualNoCase(const char* a, const char* b) {
    return CompareNoCase(a, b, static_cast<std::size_t>(-1)) == 0;
}
