// The system's window classes (the dialog manager's and the standard controls'), registered in
// each process before its first window is made. Each control's unit adds its provider.
#pragma once

namespace nrv {

using SystemClassProvider = void (*)();
// For a static initializer: the provider runs once, before the first window of the process.
bool AddSystemClassProvider(SystemClassProvider provider);
void EnsureSystemClasses();

}  // namespace nrv
