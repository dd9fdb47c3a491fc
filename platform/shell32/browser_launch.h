// Hands an address to the desktop's browser (xdg-open) without a shell and without waiting for
// the browser: the caller is back as soon as the opener has been started.
#pragma once

#include <string>

namespace nrv {

// `address` must already be checked (printable ASCII, no blanks). False when no xdg-open is on
// the PATH or it could not be started.
bool LaunchBrowser(const std::string& address);

}  // namespace nrv
