// The one mapping of the implementation's failures to Windows error codes: a failure of the
// machine below an API (docs/errors.md has the table), and a failed host file operation.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/include/handles.h"
#include "platform/include/wintypes.h"

namespace nrv {

// What failed below an API.
enum class Failure {
    MachineUnreadable,  // no machine selected, or its settings or its clock cannot be read
    StoreDamaged,       // one of its databases is not a database, or its content is damaged
    StoreUnusable,      // one of its databases cannot be opened, read or written
};

// The families of APIs whose answers to a failing store differ, as Windows' own do.
enum class ApiFamily { Registry, EventLog, Other };

// A failure of the machine below an API (MachineError and SqlError are ones).
class PlatformFailure : public std::runtime_error {
public:
    PlatformFailure(Failure failure, const std::string& what)
        : std::runtime_error(what), failure_(failure) {}
    Failure Kind() const { return failure_; }

private:
    Failure failure_;
};

// The code an API of FAMILY answers for a failure.
DWORD ErrorCodeFor(Failure failure, ApiFamily family);

// The code for the exception being handled; call it only inside a catch block. A failure of the
// machine gives ErrorCodeFor its kind, running out of memory ERROR_NOT_ENOUGH_MEMORY; any other
// exception is a fault of the implementation and goes on.
DWORD CodeOfCurrentFailure(ApiFamily family);

// Runs the work of an API; when the machine fails below it, the last error is set to the
// failure's code and the API answers FAILED.
template <class Result, class Work>
Result ApiCall(ApiFamily family, Result failed, Work&& work) {
    try {
        return work();
    } catch (...) {
        SetLastError(CodeOfCurrentFailure(family));
    }
    return failed;
}

// The same for work without an answer of its own: true when it ran, false with the last error set.
template <class Work>
bool ApiCall(ApiFamily family, Work&& work) {
    return ApiCall(family, false, [&] {
        work();
        return true;
    });
}

// The Windows code of a failed host file operation; `fallback` answers for errors without a
// Windows counterpart (ERROR_READ_FAULT for a read, ...).
DWORD FileErrorFromErrno(int error, DWORD fallback);

}  // namespace nrv
