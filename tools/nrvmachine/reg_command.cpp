// nrvmachine reg: shows and changes the machine's registry in the syntax of Windows' reg command.
#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "platform/base/codepage.h"
#include "platform/machine/registry_tree.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/escaped_text.h"
#include "tools/nrvmachine/reg_file.h"
#include "tools/nrvmachine/reg_key_path.h"
#include "tools/nrvmachine/reg_value_text.h"

namespace nrvtool {
namespace {

constexpr const char* kHelp =
    "Shows and changes the machine's registry, with the identity of this process: an ordinary\n"
    "user reads HKEY_LOCAL_MACHINE but does not change it (NRV_IDENTITY=LocalSystem acts as the\n"
    "system). Roots: HKLM, HKCU, HKU, HKCR or their full names.\n"
    "\n"
    "  reg query KEY [/v NAME | /ve] [/s]\n"
    "      Shows the key's values and subkeys; /s every key below it; /v or /ve one value\n"
    "      (with /s: that value in every key below).\n"
    "  reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "      Creates the key, and writes the value when /v or /ve is given. TYPE is REG_SZ (the\n"
    "      default), REG_EXPAND_SZ, REG_MULTI_SZ (items separated by \\0), REG_DWORD (decimal or\n"
    "      0x hex), REG_BINARY or REG_NONE (hex digits). /f overwrites without asking.\n"
    "  reg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "      Deletes a value, all values (/va), or the key with all its subkeys. /f: without "
    "asking.\n"
    "  reg export KEY FILE [/y] [/regedit4]\n"
    "      Writes the key and everything below it to FILE as a .reg file as the Windows registry\n"
    "      editor writes it: version 5.00 in UTF-16LE with a byte order mark, or with /regedit4\n"
    "      the older REGEDIT4 form in ANSI (Windows-1252). /y overwrites.\n"
    "  reg import FILE\n"
    "      Makes the changes of a .reg file (version 5.00 or REGEDIT4; UTF-16LE with a byte\n"
    "      order mark, UTF-8 with or without one, or ANSI), all of them or, when a line is bad\n"
    "      or access is denied, none.";

struct Options {
    std::optional<std::string> value;  // /v NAME, or "" for /ve
    bool allValues = false;            // /va
    bool recursive = false;            // /s
    bool force = false;                // /f or /y
    bool regedit4 = false;             // /regedit4
    std::optional<std::string> type;   // /t
    std::optional<std::string> data;   // /d
};

// An argument as the registry takes it: UTF-8 text, as names and texts are kept.
std::string Utf8Argument(const std::string& utf8, const char* what) {
    if (!nrv::IsUtf8(utf8)) throw UsageError(std::string(what) + " is not UTF-8 text");
    return utf8;
}

// A name or data as the terminal may show it: control characters escaped.
std::string Shown(const std::string& utf8) {
    return EscapeControls(utf8);
}

// Parses the switches after the verb's positional arguments; `allowed` lists those it takes.
Options ParseOptions(const std::vector<std::string>& args, std::size_t from,
                     const std::string& allowed) {
    Options o;
    for (std::size_t i = from; i < args.size(); ++i) {
        std::string a = args[i];
        if (a.size() < 2 || (a[0] != '/' && a[0] != '-'))
            throw UsageError("unexpected argument " + a);
        std::string name(a.substr(a.rfind("--", 0) == 0 ? 2 : 1));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (allowed.find(" " + name + " ") == std::string::npos)
            throw UsageError("unknown switch " + a);
        if (name == "v") {
            if (o.value) throw UsageError("give /v or /ve once");
            o.value = Utf8Argument(TakeValue(args, i), "the value name");
        } else if (name == "ve") {
            if (o.value) throw UsageError("give /v or /ve once");
            o.value = "";
        } else if (name == "va") {
            o.allValues = true;
        } else if (name == "s") {
            o.recursive = true;
        } else if (name == "f" || name == "y") {
            o.force = true;
        } else if (name == "regedit4") {
            o.regedit4 = true;
        } else if (name == "t") {
            o.type = TakeValue(args, i);
        } else if (name == "d") {
            o.data = Utf8Argument(TakeValue(args, i), "the data");
        }
    }
    return o;
}

RegKeyPath Key(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[1].empty() || args[1][0] == '/')
        throw UsageError(args[0] + " needs a key, e.g. HKLM\\SOFTWARE");
    RegKeyPath key;
    if (!ParseRegKeyPath(Utf8Argument(args[1], "the key"), key))
        throw UsageError("the key must start with HKLM, HKCU, HKU or HKCR: " + args[1]);
    return key;
}

std::string Describe(LONG code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            return "the system was unable to find the specified registry key or value";
        case ERROR_ACCESS_DENIED:
            return "access is denied";
        case ERROR_BAD_PATHNAME:
            return "the key name is not valid";
        case ERROR_INVALID_PARAMETER:
            return "a name, the depth of the key or the size of the data is past the registry's "
                   "limits";
        default:
            return "error " + std::to_string(code);
    }
}

// Stops the command when a registry operation on `what` failed; `where` goes before the
// message. A damaged registry database fails the tool as a damaged machine does (exit 2).
void Check(LONG code, const std::string& what, const std::string& where = "") {
    if (code == ERROR_SUCCESS) return;
    if (code == ERROR_REGISTRY_CORRUPT || code == ERROR_REGISTRY_IO_FAILED ||
        code == ERROR_NOT_READY)
        throw nrv::MachineError("the registry database is damaged or unreadable: " +
                                nrv::Machine::Current().DatabasePath("registry").string());
    throw CommandError(where + Describe(code) + ": " + what);
}

// Asks on the terminal; anything but yes cancels the command.
void Confirm(const std::string& question) {
    std::cout << question << " (Yes/No)? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer) || answer.empty() ||
        (answer[0] != 'y' && answer[0] != 'Y')) {
        std::cout << "\n";
        throw CommandError("the operation was cancelled");
    }
}

void Apply(const nrv::RegistryChanges& changes, const std::string& what) {
    Check(nrv::ApplyRegistryChanges(changes, nrv::Machine::Current().CurrentIdentity()), what);
    std::cout << "The operation completed successfully.\n";
}

std::vector<nrv::RegistryKeyContents> Read(const RegKeyPath& key, bool recursive) {
    std::vector<nrv::RegistryKeyContents> keys;
    Check(nrv::ReadRegistryTree(key.root, key.subkey, recursive, keys),
          Shown(FullKeyName(key.root, key.subkey)));
    return keys;
}

const nrv::RegistryValue* FindValue(const nrv::RegistryKeyContents& key, const std::string& name) {
    std::string fold = nrv::FoldRegistryName(name);
    for (const auto& v : key.values)
        if (nrv::FoldRegistryName(v.name) == fold) return &v;
    return nullptr;
}

void PrintValue(const nrv::RegistryValue& v) {
    std::cout << "    " << (v.name.empty() ? "(Default)" : Shown(v.name)) << "    "
              << RegTypeName(v.type) << "    " << Shown(FormatRegData(v.type, v.data)) << "\n";
}

int Query(const std::vector<std::string>& args) {
    RegKeyPath key = Key(args);
    Options o = ParseOptions(args, 2, " v ve s ");
    auto keys = Read(key, o.recursive);
    if (!o.recursive) keys.resize(1);
    std::size_t matches = 0;
    for (const auto& k : keys) {
        const nrv::RegistryValue* only = o.value ? FindValue(k, *o.value) : nullptr;
        if (o.value && !only) continue;
        ++matches;
        std::cout << "\n" << Shown(FullKeyName(key.root, k.path)) << "\n";
        if (only) {
            PrintValue(*only);
            continue;
        }
        for (const auto& v : k.values) PrintValue(v);
        if (!o.recursive && !k.subkeys.empty()) {
            std::cout << "\n";
            for (const auto& s : k.subkeys)
                std::cout << Shown(FullKeyName(key.root, k.path.empty() ? s : k.path + "\\" + s))
                          << "\n";
        }
    }
    if (o.value && o.recursive)
        std::cout << "\nEnd of search: " << matches << " match(es) found.\n";
    if (o.value && matches == 0)
        Check(ERROR_FILE_NOT_FOUND, Shown(FullKeyName(key.root, keys[0].path)) + " " +
                                        (o.value->empty() ? "(Default)" : Shown(*o.value)));
    return 0;
}

int Add(const std::vector<std::string>& args) {
    RegKeyPath key = Key(args);
    Options o = ParseOptions(args, 2, " v ve t d f ");
    std::string keyName = Shown(FullKeyName(key.root, key.subkey));
    nrv::RegistryChanges changes;
    if (!o.value) {
        if (o.type || o.data) throw UsageError("/t and /d need /v NAME or /ve");
        changes.CreateKey(key.root, key.subkey);
        Apply(changes, keyName);
        return 0;
    }
    DWORD type = REG_SZ;
    if (o.type && !ParseRegType(*o.type, type))
        throw UsageError(
            "/t must be REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY or REG_NONE, "
            "not " +
            *o.type);
    nrv::RegistryValue value{*o.value, type, ParseRegData(type, o.data.value_or(""))};
    if (!o.force) {
        std::vector<nrv::RegistryKeyContents> existing;
        if (nrv::ReadRegistryTree(key.root, key.subkey, false, existing) == ERROR_SUCCESS &&
            FindValue(existing[0], value.name))
            Confirm("Value " + (value.name.empty() ? std::string("(Default)") : Shown(value.name)) +
                    " exists, overwrite");
    }
    changes.SetValue(key.root, key.subkey, std::move(value));
    Apply(changes, keyName);
    return 0;
}

int Delete(const std::vector<std::string>& args) {
    RegKeyPath key = Key(args);
    Options o = ParseOptions(args, 2, " v ve va f ");
    if (o.value && o.allValues) throw UsageError("give one of /v, /ve and /va");
    std::string keyName = Shown(FullKeyName(key.root, key.subkey));
    nrv::RegistryChanges changes;
    std::string question;
    if (o.value) {
        question = "Delete the registry value " +
                   (o.value->empty() ? std::string("(Default)") : Shown(*o.value));
        changes.DeleteValue(key.root, key.subkey, *o.value, true);
    } else if (o.allValues) {
        question = "Delete all values under the registry key " + keyName;
        changes.DeleteAllValues(key.root, key.subkey);
    } else {
        question = "Permanently delete the registry key " + keyName;
        changes.DeleteTree(key.root, key.subkey, true);
    }
    if (!o.force) Confirm(question);
    Apply(changes, keyName);
    return 0;
}

int Export(const std::vector<std::string>& args) {
    RegKeyPath key = Key(args);
    if (args.size() < 3 || args[2].empty()) throw UsageError("export needs a file");
    std::filesystem::path file = args[2];
    Options o = ParseOptions(args, 3, " y regedit4 ");
    std::string text = FormatRegFile(key.root, Read(key, true),
                                     o.regedit4 ? RegFileForm::Regedit4 : RegFileForm::Version5);
    std::error_code ec;
    if (!o.force && std::filesystem::exists(file, ec))
        Confirm("File " + file.string() + " already exists. Overwrite");
    // Written beside the file and renamed over it, so a failed export leaves no half file.
    auto temp = file;
    temp += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            throw CommandError("cannot write " + temp.string());
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw CommandError("cannot write " + file.string() + ": " + ec.message());
    }
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int Import(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[1].empty()) throw UsageError("import needs one file");
    std::ifstream in(args[1], std::ios::binary);
    if (!in) throw CommandError("cannot read " + args[1]);
    const std::string tooLarge = args[1] + ": larger than " + std::to_string(kMaxRegFileSize) +
                                 " bytes; nothing was imported";
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(args[1], error);
    if (!error && size > kMaxRegFileSize) throw CommandError(tooLarge);
    // A file that is no regular one tells no size: it is read only up to the limit.
    std::string bytes;
    if (!error) bytes.reserve(static_cast<std::size_t>(size));
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxRegFileSize) throw CommandError(tooLarge);
    }
    RegFileImport file;
    try {
        file = ParseRegFile(bytes);
    } catch (const RegFileError& e) {
        throw CommandError(args[1] + ": " + e.what() + "; nothing was imported");
    }
    std::size_t failed = 0;
    LONG code =
        nrv::ApplyRegistryChanges(file.changes, nrv::Machine::Current().CurrentIdentity(), &failed);
    if (code != ERROR_SUCCESS && failed < file.lines.size()) {
        const auto& change = file.changes.List()[failed];
        Check(code, Shown(FullKeyName(change.root, change.path)) + "; nothing was imported",
              args[1] + ": line " + std::to_string(file.lines[failed]) + ": ");
    }
    Check(code, args[1]);
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int RunReg(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "/?" || a == "--help" || a == "-h") {
            std::cout << "usage: nrvmachine reg query|add|delete|export|import ...\n\n"
                      << kHelp << "\n";
            return 0;
        }
    }
    if (args.empty()) throw UsageError("needs query, add, delete, export or import");
    const std::string& verb = args[0];
    if (strcasecmp(verb.c_str(), "query") == 0) return Query(args);
    if (strcasecmp(verb.c_str(), "add") == 0) return Add(args);
    if (strcasecmp(verb.c_str(), "delete") == 0) return Delete(args);
    if (strcasecmp(verb.c_str(), "export") == 0) return Export(args);
    if (strcasecmp(verb.c_str(), "import") == 0) return Import(args);
    throw UsageError("unknown operation " + verb + " (query, add, delete, export or import)");
}

const CommandRegistrar kReg({"reg", "reg query|add|delete|export|import KEY ... (as Windows' reg)",
                             kHelp, true, false, RunReg,
                             "query and change the registry, as Windows' reg does"});

}  // namespace
}  // namespace nrvtool
