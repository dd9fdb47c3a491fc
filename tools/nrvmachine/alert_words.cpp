#include "tools/nrvmachine/alert_words.h"

#include <iterator>

namespace nrvtool {
namespace {

constexpr const char* kMeanings[] = {
    "drive failure prediction back to normal",     // 0
    "drive failure predicted",                     // 1
    "system temperature back to normal",           // 2
    "system temperature critical",                 // 3
    "not used",                                    // 4
    "cover removed",                               // 5
    "SCSI drive status changed",                   // 6
    "ECC memory back to normal",                   // 7
    "excessive correctable ECC errors",            // 8
    "monitor condition back to normal",            // 9
    "monitor thermal fault",                       // 10
    "monitor hardware failure",                    // 11
    "memory configuration changed",                // 12
    "not used",                                    // 13
    "CPU back to normal",                          // 14
    "CPU correctable errors (failure predicted)",  // 15
    "Ultra ATA CRC errors",                        // 16
    "battery back to normal",                      // 17
    "battery capacity degraded",                   // 18
    "battery charge failure",                      // 19
    "battery failed",                              // 20
    "PC Card temperature safe",                    // 21
    "PC Card temperature warning",                 // 22
    "PC Card temperature critical",                // 23
};

// Types 0, 1 and 6 carry this flag: an IDE drive for 0 and 1, a new status other than 2
// (normal) for 6.
constexpr std::uint32_t kDmiFlag = 0x10000;

std::string Numbered(const char* what, std::uint32_t n) {
    return what + std::to_string(n);
}

std::string ScsiAddressWords(std::uint32_t argument) {
    // controller x 512 + bus x 64 + target x 8 + logical unit, kept to 16 bits.
    std::uint32_t address = argument & 0xFFFF;
    return "SCSI controller " + std::to_string(address >> 9) + " bus " +
           std::to_string((address >> 6) & 7) + " target " + std::to_string((address >> 3) & 7) +
           " LUN " + std::to_string(address & 7) +
           ((argument & kDmiFlag) ? ", new status other than 2" : ", new status 2 (normal)");
}

}  // namespace

const char* AlertTypeMeaning(std::uint32_t type) {
    return type < std::size(kMeanings) ? kMeanings[type] : "unknown alert type";
}

std::string DmiArgumentWords(std::uint32_t type, std::uint32_t argument) {
    switch (type) {
        case 0:
        case 1:
            return Numbered((argument & kDmiFlag) ? "IDE drive " : "SCSI target ",
                            argument & 0xFFFF);
        case 2:
        case 3:
        case 5:
            return "";
        case 6:
            return ScsiAddressWords(argument);
        case 7:
        case 8:
            return argument == 0xFFFFFFFF ? "memory module not identified"
                                          : Numbered("memory item ", argument);
        case 9:
        case 10:
        case 11:
            return Numbered("monitor ", argument);
        case 12:
            if (argument >= 1 && argument <= 8)
                return Numbered("lowest changed socket ", argument - 1);
            if (argument == 9) return "no changed socket among 0-7";
            return "not a socket number";
        case 14:
        case 15:
            return Numbered("CPU ", argument);
        case 18:
        case 19:
        case 20:
            return Numbered("battery ", argument);
        case 21:
        case 22:
        case 23:
            return Numbered("PC Card slot ", argument);
        default:
            // 4, 13, 16, 17 and unknown types are never forwarded by the agent.
            return "the agent sends no DMI event for this type";
    }
}

}  // namespace nrvtool
