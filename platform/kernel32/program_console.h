// A machine program's console: what it writes to its standard output and error in the system
// code page reaches the host terminal (or the file or pipe behind it) in the host's encoding, the
// locale's, UTF-8 when the locale names none, as Windows' console shows a program's texts in its
// own code page.
#pragma once

#include <cstdio>
#include <string>

namespace nrv {

// Makes this process's standard output and error convert (a machine program's, at its start).
void ConvertProgramConsole();

// The host's form of a code-page text, for the few writers beneath the program's streams.
std::string HostConsoleText(const std::string& cp1252);

// Writes a code-page text to the program's standard error whether or not it converts (a process
// that is not a machine program, such as a test, gets the host's form written).
void WriteToStandardError(const std::string& cp1252);

}  // namespace nrv
