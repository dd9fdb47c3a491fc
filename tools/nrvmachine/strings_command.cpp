// nrvmachine strings: prints the agent's string table, so anyone can check its texts.
#include <iostream>
#include <string>
#include <vector>

#include "agent/res/string_table.h"
#include "platform/base/codepage.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/escaped_text.h"

namespace nrvtool {
namespace {

// A string identifier is a decimal number of 16 bits.
UINT ParseStringId(const std::string& text) {
    bool digits = !text.empty() && text.size() <= 5;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    unsigned long value = digits ? std::stoul(text) : 0;
    if (!digits || value > 0xFFFF)
        throw UsageError("not a string identifier (a decimal number 0 to 65535): '" + text + "'");
    return static_cast<UINT>(value);
}

void PrintString(UINT id) {
    std::cout << id << '\t' << EscapeLineBreaks(nrv::Cp1252ToUtf8(LoadAppString(id))) << '\n';
}

int RunStrings(const std::vector<std::string>& args) {
    if (args.empty()) {
        for (UINT id : AppStringIds()) PrintString(id);
        return 0;
    }
    std::vector<UINT> ids;
    for (const auto& a : args) ids.push_back(ParseStringId(a));
    std::string missing;
    for (UINT id : ids) {
        if (HasAppString(id))
            PrintString(id);
        else
            missing += (missing.empty() ? "" : ", ") + std::to_string(id);
    }
    if (!missing.empty()) throw CommandError("no such string: " + missing);
    return 0;
}

const CommandRegistrar kStrings(
    {"strings", "strings [ID...]",
     "Prints the agent's string table as lines of ID, a tab and the text in UTF-8, in order of\n"
     "identifier, or only the strings whose decimal identifiers are given, in the order given.\n"
     "Carriage return, line feed, tab and backslash are written as \\r, \\n, \\t and \\\\.\n"
     "An identifier the table does not hold is reported after the others are printed (exit 1).\n"
     "Needs no machine.",
     false, false, RunStrings, "the agent's string table"});

}  // namespace
}  // namespace nrvtool
