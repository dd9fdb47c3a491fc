// Registry changes written in tests as the ANSI functions take them (paths, names and string data
// in Windows-1252), in the form the registry keeps: names in UTF-8, string data in UTF-16LE.
#pragma once

#include "platform/machine/registry_tree.h"

namespace nrvtest {

nrv::RegistryChanges InStoredForm(const nrv::RegistryChanges& ansi);

}  // namespace nrvtest
