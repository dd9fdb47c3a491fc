// How the DMI libraries talk to the machine's service layer: one stream connection per request
// on a socket among the machine's sockets (BindMachineSocket), framed as a 32-bit code and a
// body. A service layer that is not running serves no socket, so its libraries find nobody to
// answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nrvpeer::dmi {

// What a library asks the service layer.
enum class DmiOp : std::uint32_t {
    Invoke = 1,            // a management interface command block (DMIAPI32.DLL's DmiInvoke)
    ClientRegister = 2,    // WCDMI.DLL's DmiRegister
    ClientVersion = 3,     // WCDMI.DLL's DmiGetVersion: body = the client handle
    ClientUnregister = 4,  // WCDMI.DLL's DmiUnregister: body = the client handle
};

// Results of the service layer, as DmiInvoke and the client calls return them.
constexpr std::uint32_t kDmiOk = 0;
constexpr std::uint32_t kDmiNoServiceLayer = 0x1000;  // nobody listens
constexpr std::uint32_t kDmiBadCommand = 0x1001;      // malformed block or unknown command
constexpr std::uint32_t kDmiBadHandle = 0x1002;       // not a handle the layer gave out
constexpr std::uint32_t kDmiRefused = 0x1003;         // the layer refused this time

constexpr std::size_t kMaxFrameBody = 64 * 1024;

// The name of the service layer's socket among the current machine's sockets.
constexpr const char* kServiceLayerSocket = "dmi-service-layer";

// A connection to the service layer, or -1 when none is listening.
int ConnectToServiceLayer();
// Listens on the machine's name; -1 when another service layer already does.
int ListenAsServiceLayer();

// Whole frames; false when the peer went away or sent more than kMaxFrameBody.
bool WriteFrame(int fd, std::uint32_t code, const std::vector<std::uint8_t>& body);
bool ReadFrame(int fd, std::uint32_t& code, std::vector<std::uint8_t>& body);

// Little-endian 32-bit words in byte buffers.
std::uint32_t WordAt(const std::uint8_t* bytes, std::size_t offset);
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);
void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t value);

}  // namespace nrvpeer::dmi
