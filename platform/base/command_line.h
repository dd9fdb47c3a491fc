// Windows command lines: a program gets one line of text, which the C runtime splits into argv.
// Machine programs receive argv split by the same rules, so joining it back gives the arguments
// their Windows meaning; the exact line travels beside it (NRV_CMDLINE).
#pragma once

#include <string>
#include <vector>

namespace nrv {

// Splits as the Windows C runtime does. argv[0], the program name, ends at the first blank or tab
// outside quotes and knows no escapes. In the arguments, 2n backslashes and a quote give n
// backslashes and open or close a quoted part; 2n+1 backslashes and a quote give n backslashes and
// a literal quote; "" inside a quoted part is a literal quote; other backslashes are literal.
// The result always has argv[0], empty when the line begins with a blank.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The inverse: a command line that SplitCommandLine turns back into ARGV. Quotes cannot be part of
// a program name, so any in argv[0] are left out.
std::string BuildCommandLine(const std::vector<std::string>& argv);

// Environment variable that carries a machine program's command line exactly as it was given.
constexpr const char* kCommandLineEnv = "NRV_CMDLINE";

}  // namespace nrv
