// The machine's DMI service layer as a description (dmi.json in the machine's directory): which
// program plays it, what it answers and how it misbehaves, for the service layer program and the
// tools (docs/dmi.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nrvpeer::dmi {

using Json = nlohmann::ordered_json;

// A description that does not parse or breaks a rule; what() names the field and the reason.
class DmiDescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts are UTF-8 in the file and Windows-1252 here, as the service layer sends them.
struct DmiDescription {
    // The program that plays the service layer on Windows 95/98: "WIN32SL.EXE" or "DMISP.EXE".
    // On NT kinds the service layer is always the service "WIN32SL".
    std::string program = "WIN32SL.EXE";
    std::string version = "DMI 1.1 Service Layer";  // the registration answer's version string
    std::string description = "Win32 DMI Service Layer";
    // What WCDMI.DLL's DmiGetVersion answers; empty makes DmiGetVersion fail.
    std::string clientVersion = "DMI 2.0 Client Library";
    bool clientLibrary = true;  // false: WCDMI.DLL is not installed
    std::vector<std::string> components;
    std::uint32_t componentsPerAnswer = 4;  // entries in one list answer, at least 1
    std::uint32_t answerDelayMs = 0;        // machine milliseconds before each answer
    bool neverAnswers = false;              // takes commands, never answers them
    bool endlessWalk = false;               // every list answer says more follow, from the same id
    bool badOffsets = false;                // answers name strings outside their buffer
    std::uint32_t registerFailures = 0;     // DmiRegister fails this many times per run
};

// Parses and checks a description's text; throws DmiDescriptionError.
DmiDescription ParseDmiDescription(const std::string& text);
// The description as the file holds it, its texts in UTF-8.
Json DmiDescriptionToJson(const DmiDescription& description);

// dmi.json in the current machine's directory.
std::filesystem::path DmiDescriptionPath();
// Reads the machine's description; throws DmiDescriptionError (also when there is none).
DmiDescription ReadDmiDescription();
// Replaces the machine's description whole (a reader never sees half a file).
void WriteDmiDescription(const DmiDescription& description);

}  // namespace nrvpeer::dmi
