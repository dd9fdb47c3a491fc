// The description a machine gets when `nrvmachine init` is given none: the healthy NT desktop
// of examples/healthy-nt-desktop.json, built in.
#pragma once

namespace nrv::hwsim {

const char* DefaultDescriptionText();

}  // namespace nrv::hwsim
