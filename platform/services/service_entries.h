// The services as the registry keeps them, under HKLM\System\CurrentControlSet\Services\<name>:
// Type, Start, ErrorControl, ImagePath, DisplayName, ObjectName, and DeleteFlag for a service
// marked for deletion. A key without a Win32 service type is not a service (the event log's key,
// a program's settings).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

struct ServiceEntry {
    std::string name;  // as the key is spelled
    std::string displayName;
    DWORD type = 0;
    DWORD start = 0;
    DWORD errorControl = 0;
    std::string imagePath;
    std::string account;
    bool markedForDelete = false;
};

inline constexpr const char* kServicesKey = "System\\CurrentControlSet\\Services";

std::optional<ServiceEntry> ReadServiceEntry(const std::string& name);
// Every service, in the registry's order of names.
std::vector<ServiceEntry> ListServiceEntries();
// ERROR_SERVICE_EXISTS when a service of that name is entered already.
DWORD WriteNewServiceEntry(const ServiceEntry& entry);
DWORD MarkServiceForDelete(const std::string& name);
// Removes the service's key with everything below it.
DWORD RemoveServiceEntry(const std::string& name);

}  // namespace nrv
