#include "platform/base/error_mapping.h"

#include <cerrno>

namespace nrv {

DWORD ErrorCodeFor(Failure failure, ApiFamily family) {
    switch (failure) {
        case Failure::MachineUnreadable:
            return ERROR_NOT_READY;
        case Failure::StoreDamaged:
            if (family == ApiFamily::Registry) return ERROR_REGISTRY_CORRUPT;
            if (family == ApiFamily::EventLog) return ERROR_EVENTLOG_FILE_CORRUPT;
            return ERROR_FILE_CORRUPT;
        case Failure::StoreUnusable:
            if (family == ApiFamily::Registry) return ERROR_REGISTRY_IO_FAILED;
            if (family == ApiFamily::EventLog) return ERROR_WRITE_FAULT;
            return ERROR_NOT_READY;
    }
    return ERROR_NOT_READY;
}

DWORD CodeOfCurrentFailure(ApiFamily family) {
    try {
        throw;
    } catch (const PlatformFailure& failure) {
        return ErrorCodeFor(failure.Kind(), family);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD FileErrorFromErrno(int error, DWORD fallback) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EXDEV:  // opened beneath the drive: the way leads out of it
        case ELOOP:  // a magic link, or links without end
            return ERROR_ACCESS_DENIED;
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return fallback;
    }
}

}  // namespace nrv
