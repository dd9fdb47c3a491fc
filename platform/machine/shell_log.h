// The machine's record of shell requests: the machine database "shell", appended to by
// ShellExecute in every process and read in order by `nrvmachine shell log`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nrv {

struct ShellRequest {
    std::int64_t record = 0;      // 1, 2, ...; set by the store
    std::int64_t timeMicros = 0;  // machine time of the request; set by the store
    std::string program;          // the requesting process's Windows image path
    std::string operation;        // as given; "" for none (the default verb)
    std::string file;
    std::string parameters;
    std::string directory;
    int show = 0;
    std::int64_t result = 0;  // what ShellExecute returned: above 32 for success
    std::string opened;       // the address handed to the desktop's browser; "" when none was
};

// Creates the record, empty, if it is not there yet. Throws MachineError.
void CreateShellLog();

// Appends `request` (its record and time are set here) and returns its record number. Throws
// MachineError.
std::int64_t AppendShellRequest(ShellRequest request);

// Up to `limit` requests with record numbers above `afterRecord`, in order. Throws MachineError.
std::vector<ShellRequest> ReadShellRequests(std::int64_t afterRecord, std::size_t limit);

}  // namespace nrv
