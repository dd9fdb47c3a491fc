// The requests the hardware interface library answers: class, function, output size and input.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrv::hwsim {

enum class Request {
    CpuRecord,
    CpuStatus,
    IdeRecord,
    MemoryRecord,
    EccStatus,
    SystemRecord,
    SystemSerial,
    Temperature,
    MonitorRecord,
    ScsiBusCount,
    CoverRemoval,
    ScsiIdentification,
    ScsiPresence,
    ScsiStatus,
    BatteryRecord,
    BatteryStatus,
    PcCardRecord,
    PcCardSlot,
    PcCardThermal,
};

// What the input pointer points to.
enum class InputKind {
    None,         // no input; the pointer is never read
    Index8,       // one byte
    Index32,      // a little-endian 32-bit index
    ScsiAddress,  // four bytes: controller, bus, target, LUN
};

struct RequestEntry {
    Request id;
    DWORD requestClass;
    DWORD function;
    DWORD outputSize;
    InputKind input;
};

const RequestEntry& EntryOf(Request id);
// Null when the library does not answer this class/function.
const RequestEntry* FindRequest(DWORD requestClass, DWORD function);

// "0x05/0x00", the form descriptions and tools use.
std::string RequestName(const RequestEntry& req);
// Parses "CLASS/FUNCTION" (each hexadecimal with 0x, or decimal); null when no request has it.
const RequestEntry* ParseRequestName(const std::string& text);

// The largest output of any request: the size of a scratch record buffer.
constexpr DWORD kLargestOutput = 480;

}  // namespace nrv::hwsim
