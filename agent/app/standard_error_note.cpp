#include "agent/app/standard_error_note.h"

#include <cstdio>

void NoteOnStandardError(const std::string& text) {
    std::fprintf(stderr, "NRVALERT: %s\n", text.c_str());
    std::fflush(stderr);
}
