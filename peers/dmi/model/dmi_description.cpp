#include "peers/dmi/model/dmi_description.h"

#include <fstream>
#include <sstream>

#include "peers/hwsim/model/description_file.h"
#include "platform/include/nrv/extensions.h"

namespace nrvpeer::dmi {
namespace {

constexpr std::size_t kMaxTextBytes = 255;  // DMI strings of the era's service layers
constexpr std::size_t kMaxComponents = 1000;
constexpr std::uint32_t kMaxDelayMs = 600000;

[[noreturn]] void Refuse(const std::string& field, const std::string& reason) {
    throw DmiDescriptionError(field + ": " + reason);
}

// A text of the file (UTF-8) in the system's code page, as the service layer answers it.
std::string CodePageText(const Json& value, const std::string& field) {
    if (!value.is_string()) Refuse(field, "must be a string");
    std::string text;
    if (!nrv::Utf8ToCp1252(value.get<std::string>(), text))
        Refuse(field, "has characters that Windows-1252 cannot write");
    if (text.size() > kMaxTextBytes)
        Refuse(field, "is longer than " + std::to_string(kMaxTextBytes) + " bytes");
    return text;
}

std::string TextField(const Json& doc, const char* key, const std::string& fallback) {
    auto it = doc.find(key);
    if (it == doc.end()) return fallback;
    return CodePageText(*it, key);
}

std::vector<std::string> FileTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> utf8;
    for (const auto& text : texts) utf8.push_back(nrv::Cp1252ToUtf8(text));
    return utf8;
}

bool FlagField(const Json& doc, const char* key, bool fallback) {
    auto it = doc.find(key);
    if (it == doc.end()) return fallback;
    if (!it->is_boolean()) Refuse(key, "must be true or false");
    return it->get<bool>();
}

std::uint32_t NumberField(const Json& doc, const char* key, std::uint32_t fallback,
                          std::uint32_t low, std::uint32_t high) {
    auto it = doc.find(key);
    if (it == doc.end()) return fallback;
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<long long>() >= 0))
        Refuse(key, "must be a whole number");
    auto value = it->get<unsigned long long>();
    if (value < low || value > high)
        Refuse(key, "must be from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<std::uint32_t>(value);
}

const char* const kKnownFields[] = {
    "program",       "version",     "description",         "clientVersion",
    "clientLibrary", "components",  "componentsPerAnswer", "answerDelayMs",
    "neverAnswers",  "endlessWalk", "badOffsets",          "registerFailures"};

}  // namespace

DmiDescription ParseDmiDescription(const std::string& text) {
    Json doc;
    try {
        doc = nrv::hwsim::ParseDescriptionText(text);
    } catch (const nrv::hwsim::DescriptionError& e) {
        throw DmiDescriptionError(e.what());
    }
    if (!doc.is_object()) throw DmiDescriptionError("the description must be a JSON object");
    for (const auto& [key, value] : doc.items()) {
        bool known = false;
        for (const char* field : kKnownFields) known = known || key == field;
        if (!known) Refuse(key, "is not a field of a DMI description");
    }
    DmiDescription d;
    d.program = TextField(doc, "program", d.program);
    if (d.program != "WIN32SL.EXE" && d.program != "DMISP.EXE")
        Refuse("program", "must be \"WIN32SL.EXE\" or \"DMISP.EXE\"");
    d.version = TextField(doc, "version", d.version);
    d.description = TextField(doc, "description", d.description);
    d.clientVersion = TextField(doc, "clientVersion", d.clientVersion);
    d.clientLibrary = FlagField(doc, "clientLibrary", d.clientLibrary);
    if (auto it = doc.find("components"); it != doc.end()) {
        if (!it->is_array()) Refuse("components", "must be a list of names");
        if (it->size() > kMaxComponents)
            Refuse("components", "holds more than " + std::to_string(kMaxComponents) + " names");
        for (std::size_t i = 0; i < it->size(); ++i) {
            d.components.push_back(CodePageText((*it)[i], "components/" + std::to_string(i)));
        }
    }
    d.componentsPerAnswer = NumberField(doc, "componentsPerAnswer", d.componentsPerAnswer, 1, 250);
    d.answerDelayMs = NumberField(doc, "answerDelayMs", d.answerDelayMs, 0, kMaxDelayMs);
    d.neverAnswers = FlagField(doc, "neverAnswers", d.neverAnswers);
    d.endlessWalk = FlagField(doc, "endlessWalk", d.endlessWalk);
    d.badOffsets = FlagField(doc, "badOffsets", d.badOffsets);
    d.registerFailures = NumberField(doc, "registerFailures", d.registerFailures, 0, 1000);
    return d;
}

Json DmiDescriptionToJson(const DmiDescription& d) {
    return Json{{"program", d.program},
                {"version", nrv::Cp1252ToUtf8(d.version)},
                {"description", nrv::Cp1252ToUtf8(d.description)},
                {"clientVersion", nrv::Cp1252ToUtf8(d.clientVersion)},
                {"clientLibrary", d.clientLibrary},
                {"components", FileTexts(d.components)},
                {"componentsPerAnswer", d.componentsPerAnswer},
                {"answerDelayMs", d.answerDelayMs},
                {"neverAnswers", d.neverAnswers},
                {"endlessWalk", d.endlessWalk},
                {"badOffsets", d.badOffsets},
                {"registerFailures", d.registerFailures}};
}

std::filesystem::path DmiDescriptionPath() {
    return std::filesystem::path(nrv::MachineDirectory()) / "dmi.json";
}

DmiDescription ReadDmiDescription() {
    auto path = DmiDescriptionPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw DmiDescriptionError("the machine has no DMI service layer (no " + path.string() +
                                  ")");
    try {
        return ParseDmiDescription(nrv::hwsim::ReadDescriptionText(path));
    } catch (const nrv::hwsim::DescriptionError& e) {
        throw DmiDescriptionError(e.what());
    }
}

void WriteDmiDescription(const DmiDescription& description) {
    try {
        nrv::hwsim::ReplaceDescriptionFile(DmiDescriptionPath(),
                                           DmiDescriptionToJson(description).dump(2) + "\n");
    } catch (const nrv::hwsim::DescriptionError& e) {
        throw DmiDescriptionError(e.what());
    }
}

}  // namespace nrvpeer::dmi
