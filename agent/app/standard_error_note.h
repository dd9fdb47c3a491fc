// The agent's word on standard error when it ends, or leaves a check undone, without doing what
// it was asked: a Windows program has no console to say it on, but here whoever started it reads
// its standard error. The design's own messages (message boxes, event log) stay as they are.
#pragma once

#include <string>

// Writes "NRVALERT: TEXT" and a line feed to standard error.
void NoteOnStandardError(const std::string& text);
