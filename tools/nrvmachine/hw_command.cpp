// nrvmachine hw: shows and changes the machine's hardware description, which NRVHCI.DLL
// answers from (docs/hardware.md).
#include <iomanip>
#include <iostream>

#include "peers/hwlinux/reader/machine_hardware.h"
#include "peers/hwsim/model/description_check.h"
#include "peers/hwsim/model/description_file.h"
#include "peers/hwsim/model/request_table.h"
#include "peers/hwsim/model/timeline.h"
#include "platform/machine/machine_clock.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

using namespace nrv::hwsim;

std::string ReadCurrentText() {
    auto path = DescriptionPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw CommandError("the machine has no hardware description (" + path.string() + ")");
    try {
        return ReadDescriptionText(path);
    } catch (const DescriptionError& e) {
        throw CommandError(e.what());
    }
}

JsonPath ParsePath(const std::string& text) {
    try {
        return JsonPath::Parse(text);
    } catch (const PathError& e) {
        throw UsageError(e.what());
    }
}

double SecondsSinceBoot() {
    return static_cast<double>(nrv::MachineNowMicros() - nrv::MachineBootMicros()) / 1e6;
}

// A field as the notes print it, whatever the file holds there.
std::string Shown(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return "?";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Notes on what makes requests answer other than from the fields: raw bytes and results.
void PrintNotes(const Json& value, const JsonPath& at) {
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) PrintNotes(value[i], at.Child(i));
        return;
    }
    if (!value.is_object()) return;
    bool raw = !at.IsRoot() && at.Segments().size() >= 2 &&
               at.Segments()[at.Segments().size() - 2] == "raw";
    bool result = at.Segments().size() == 2 && at.Segments()[0] == "results";
    if (raw && value.contains("bytes") && value["bytes"].is_string()) {
        std::vector<std::uint8_t> bytes;
        ParseHexBytes(value["bytes"].get<std::string>(), bytes);
        std::cerr << "note: " << at.Text() << ": " << Shown(value, "request")
                  << (value.contains("offset") ? " overlays " : " answers with ") << bytes.size()
                  << " given bytes"
                  << (value.contains("offset") ? " at offset " + Shown(value, "offset") : "")
                  << "\n";
    } else if (result) {
        std::cerr << "note: " << at.Text() << ": " << Shown(value, "request");
        if (value.contains("index")) std::cerr << " index " << Shown(value, "index");
        if (value.contains("address")) std::cerr << " address " << Shown(value, "address");
        std::cerr << " returns " << Shown(value, "result") << "\n";
    }
    for (auto it = value.begin(); it != value.end(); ++it) PrintNotes(*it, at.Child(it.key()));
}

// Replaces the description with `doc` if it checks out; the file is untouched otherwise.
void Replace(const Json& doc, const std::string& what) {
    DescriptionCheck check = CheckDescription(doc);
    if (!check.Ok()) throw UsageError(what + " refused: " + check.Summary());
    try {
        ReplaceDescriptionFile(DescriptionPath(), doc.dump(2) + "\n");
    } catch (const DescriptionError& e) {
        throw CommandError(e.what());
    }
}

// Reads the description to change it; a file that is not JSON cannot be changed field by field.
Json CurrentDocument() {
    DescriptionCheck check = CheckDescriptionText(ReadCurrentText());
    if (!check.doc)
        throw CommandError("hardware.json " + check.notJson + "; replace it with `hw load FILE`");
    return *check.doc;
}

// A Linux machine has no description: what its library answers now, item by item, with the
// files each item came from; what the computer lacks and the drives without SMART are noted.
int ShowLinux(const JsonPath& path, bool json) {
    const nrv::hwlinux::MachineHardware h = nrv::hwlinux::ReadMachineHardware(true);
    if (h.inventory.is_null()) throw CommandError("the Linux hardware cannot be read: " + h.error);
    std::string reason;
    const Json* part = FindAt(h.inventory, path, &reason);
    if (!part) throw UsageError(reason);
    std::cout << (json ? part->dump() : part->dump(2)) << "\n";
    if (json || !path.IsRoot()) return 0;
    std::cerr << "note: " << h.source << ", read by the Linux hardware library; it has no "
              << "description to change (docs/hardware-linux.md)\n";
    for (const auto& lack : h.inventory["lacks"])
        std::cerr << "note: this computer has no " << lack.get<std::string>() << "\n";
    for (const auto& drive : h.inventory["ide"])
        if (drive.contains("noSmart"))
            std::cerr << "note: " << drive["item"].get<std::string>() << ": "
                      << drive["noSmart"].get<std::string>() << "\n";
    return 0;
}

int Show(const std::vector<std::string>& args) {
    JsonPath path;
    bool now = false, havePath = false, json = false;
    for (const auto& a : args) {
        if (a == "--now") {
            now = true;
        } else if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            throw UsageError("unknown option " + a);
        } else if (havePath) {
            throw UsageError("show takes one PATH");
        } else {
            path = ParsePath(a);
            havePath = true;
        }
    }
    if (nrv::hwlinux::MachineReadsLinux()) return ShowLinux(path, json);
    DescriptionCheck check = CheckDescriptionText(ReadCurrentText());
    if (!check.doc) {
        std::cerr << "nrvmachine hw: hardware.json " << check.notJson << "\n";
        return 1;
    }
    Json doc = *check.doc;
    if (now && check.issues.empty()) {
        Issues none;
        double seconds = SecondsSinceBoot();
        auto entries = ReadTimeline(doc, none);
        std::size_t due = 0;
        while (due < entries.size() && entries[due].at <= seconds) ++due;
        doc = DescriptionAt(doc, entries, seconds);
        std::cerr << "note: " << std::fixed << std::setprecision(1) << seconds << " s after boot; "
                  << due << " of " << entries.size() << " timeline entries applied\n";
    }
    std::string reason;
    const Json* part = FindAt(doc, path, &reason);
    if (!part) throw UsageError(reason);
    std::cout << (json ? part->dump() : part->dump(2)) << "\n";
    PrintNotes(*part, path);
    for (const auto& issue : check.issues)
        std::cerr << "nrvmachine hw: hardware.json: " << issue.Text() << "\n";
    if (now && !check.issues.empty())
        std::cerr << "nrvmachine hw: --now needs a valid description; shown as written\n";
    return check.issues.empty() ? 0 : 1;
}

// A bare word is taken as a text, so `hw set ide/0/status normal` needs no quotes.
Json ParseValue(const std::string& text) {
    try {
        return ParseDescriptionText(text);
    } catch (const DescriptionError&) {
        return Json(text);
    }
}

int Set(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError("set needs PATH and VALUE");
    JsonPath path = ParsePath(args[0]);
    if (path.IsRoot())
        throw UsageError("set needs a field; `hw load FILE` replaces the whole description");
    Json value = ParseValue(args[1]);
    DescriptionWriteLock lock(DescriptionPath());
    Json doc = CurrentDocument();
    try {
        AssignAt(doc, path, value);
    } catch (const PathError& e) {
        throw UsageError(e.what());
    }
    Replace(doc, path.Text() + " = " + value.dump());
    std::cout << path.Text() << " = " << value.dump() << "\n";
    return 0;
}

// "C/B/T/L" as the JSON list [C, B, T, L].
Json ParseAddress(const std::string& text) {
    Json address = Json::array();
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        std::size_t slash = part < 3 ? text.find('/', start) : std::string::npos;
        if (part < 3 && slash == std::string::npos)
            throw UsageError("--address must be CONTROLLER/BUS/TARGET/LUN, not " + text);
        address.push_back(ParseNumber(text.substr(start, slash - start), "--address"));
        start = slash + 1;
    }
    return address;
}

int Fail(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    Json index, address;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--index") {
            index = ParseNumber(TakeValue(args, i), "--index");
        } else if (args[i] == "--address") {
            address = ParseAddress(TakeValue(args, i));
        } else if (!args[i].empty() && args[i][0] == '-') {
            throw UsageError("unknown option " + args[i]);
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2) throw UsageError("fail needs CLASS/FUNCTION and CODE");
    const RequestEntry* req = words[0] == "version" ? nullptr : ParseRequestName(words[0]);
    if (words[0] != "version" && !req)
        throw UsageError("no request " + words[0] + " (see docs/hardware.md for the table)");
    unsigned long long code = ParseNumber(words[1], "CODE");
    if (code > 0xFFFFFFFFull) throw UsageError("CODE must fit 32 bits");
    Json ordered = {{"request", req ? RequestName(*req) : "version"}};
    if (!index.is_null()) ordered["index"] = index;
    if (!address.is_null()) ordered["address"] = address;
    ordered["result"] = code;
    DescriptionWriteLock lock(DescriptionPath());
    Json doc = CurrentDocument();
    if (!doc.is_object())
        throw CommandError("hardware.json is not an object; replace it with `hw load FILE`");
    if (!doc.contains("results") || doc["results"].is_null()) doc["results"] = Json::array();
    if (!doc["results"].is_array()) throw UsageError("/results is not a list");
    doc["results"].push_back(ordered);
    Replace(doc, "result " + ordered.dump());
    std::cout << "/results/" << doc["results"].size() - 1 << " = " << ordered.dump() << "\n";
    return 0;
}

int Load(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("load needs FILE");
    std::string text;
    try {
        text = ReadDescriptionText(args[0]);
    } catch (const DescriptionError& e) {
        throw UsageError(e.what());
    }
    DescriptionCheck check = CheckDescriptionText(text);
    if (!check.Ok()) throw UsageError(args[0] + " refused: " + check.Summary());
    DescriptionWriteLock lock(DescriptionPath());
    try {
        ReplaceDescriptionFile(DescriptionPath(), text);
    } catch (const DescriptionError& e) {
        throw CommandError(e.what());
    }
    std::cout << "hardware description loaded from " << args[0] << "\n";
    return 0;
}

int RunHw(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("needs show, set, fail or load (see nrvmachine hw --help)");
    std::vector<std::string> rest(args.begin() + 1, args.end());
    const std::string& verb = args[0];
    if (verb == "show") return Show(rest);
    if (verb == "set") return Set(rest);
    if (verb == "fail") return Fail(rest);
    if (verb == "load") return Load(rest);
    throw UsageError("unknown hw command " + verb + " (show, set, fail or load)");
}

const CommandRegistrar kHw(
    {"hw",
     "hw show [PATH] [--now] [--json] | set PATH VALUE | fail CLASS/FUNCTION CODE [--index N] | "
     "load FILE",
     "Shows and changes the machine's hardware description (hardware.json), which the hardware\n"
     "interface library answers from; the next request sees a change. docs/hardware.md has the "
     "format.\n\n"
     "  show [PATH] [--now] [--json]\n"
     "                        prints the description, or the part at PATH; --now applies the\n"
     "                        timeline entries due at the current machine time; --json prints\n"
     "                        it on one line. Raw records and injected results are noted on\n"
     "                        standard error; a malformed file or field is reported with its\n"
     "                        path and the reason, and exits 1. On a machine with Linux\n"
     "                        hardware (init --hardware linux) it prints what the library\n"
     "                        answers now, in the same shape: each item with its state in\n"
     "                        words and the files or smartctl report it came from, then notes\n"
     "                        on what this computer lacks and which drives have no SMART.\n"
     "  set PATH VALUE        stores VALUE (JSON; a bare word is a text) at PATH, such as\n"
     "                        ide/0/status or /monitors/0/conditions/TMP; null removes an item.\n"
     "  fail CLASS/FUNCTION CODE [--index N] [--address C/B/T/L]\n"
     "                        makes the request (0x05/0x00, or version) return CODE, for one\n"
     "                        item when --index or --address is given.\n"
     "  load FILE             replaces the whole description with FILE.\n\n"
     "A change that would make the description invalid is refused with the path and the reason,\n"
     "and the file is left as it was.",
     true, false, RunHw, "show and change the hardware the hardware library answers from"});

}  // namespace
}  // namespace nrvtool
