// nrvmachine dmi: shows and changes the machine's DMI service layer description (docs/dmi.md),
// which the service layer reads for every request.
#include <iostream>

#include "peers/dmi/model/dmi_description.h"
#include "peers/hwsim/model/description_file.h"
#include "peers/hwsim/model/json_path.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

using namespace nrvpeer::dmi;
using nrv::hwsim::JsonPath;
using nrv::hwsim::PathError;

DmiDescription Current() {
    try {
        return ReadDmiDescription();
    } catch (const DmiDescriptionError& e) {
        throw CommandError(e.what());
    }
}

// The whole description checked, then written in one piece.
void Replace(const Json& doc) {
    DmiDescription d;
    try {
        d = ParseDmiDescription(doc.dump());
    } catch (const DmiDescriptionError& e) {
        throw UsageError(std::string("the description would be wrong: ") + e.what());
    }
    try {
        WriteDmiDescription(d);
    } catch (const DmiDescriptionError& e) {
        throw CommandError(e.what());
    }
}

// A bare word is taken as a text, so `dmi set version "DMI 1.1"` needs no JSON quotes.
Json ParseValue(const std::string& text) {
    try {
        return Json::parse(text);
    } catch (const Json::exception&) {
        return Json(text);
    }
}

int Show(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("show takes no arguments");
    std::cout << DmiDescriptionToJson(Current()).dump(2) << "\n";
    return 0;
}

int Set(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError("set needs FIELD and VALUE");
    try {
        JsonPath path = JsonPath::Parse(args[0]);
        if (path.IsRoot()) throw UsageError("set needs a field; `dmi load FILE` replaces it all");
        nrv::hwsim::DescriptionWriteLock lock(DmiDescriptionPath());
        Json doc = DmiDescriptionToJson(Current());
        nrv::hwsim::AssignAt(doc, path, ParseValue(args[1]));
        Replace(doc);
        std::cout << path.Text() << " = " << nrv::hwsim::FindAt(doc, path)->dump() << "\n";
    } catch (const PathError& e) {
        throw UsageError(e.what());
    }
    return 0;
}

int Load(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("load needs FILE");
    Current();  // a machine without a service layer gets none by a load
    std::string text;
    try {
        text = nrv::hwsim::ReadDescriptionText(args[0]);
    } catch (const nrv::hwsim::DescriptionError& e) {
        throw UsageError(e.what());
    }
    try {
        WriteDmiDescription(ParseDmiDescription(text));
    } catch (const DmiDescriptionError& e) {
        throw UsageError(args[0] + ": " + e.what());
    }
    std::cout << "DMI description loaded from " << args[0] << "\n";
    return 0;
}

int RunDmi(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("needs show, set or load");
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "show") return Show(rest);
    if (args[0] == "set") return Set(rest);
    if (args[0] == "load") return Load(rest);
    throw UsageError("unknown subcommand " + args[0] + " (show, set, load)");
}

const CommandRegistrar kDmi(
    {"dmi", "dmi show | set FIELD VALUE | load FILE",
     "Shows and changes the machine's DMI service layer description (docs/dmi.md).\n"
     "  show              prints the description\n"
     "  set FIELD VALUE   changes one field (components/0, answerDelayMs, ...); VALUE is JSON\n"
     "                    or a bare text\n"
     "  load FILE         replaces the description with FILE, checked first\n"
     "The service layer reads it at every request; registerFailures counts from its start.\n"
     "A machine made without `init --dmi` has no service layer to describe.",
     true, false, RunDmi, "show and change the DMI service layer the DMI libraries answer from"});

}  // namespace
}  // namespace nrvtool
