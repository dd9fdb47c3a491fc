// nrvmachine: makes and manages simulated machines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "platform/machine/machine.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

std::vector<Command>& Table() {
    static std::vector<Command> table;
    return table;
}

// The first line of a command's help, for one without a summary of its own.
std::string FirstLine(const char* text) {
    const std::string all = text ? text : "";
    return all.substr(0, all.find('\n'));
}

void PrintUsage(std::ostream& out) {
    out << "usage: nrvmachine [--machine DIR] COMMAND [ARGS...]\n\n"
           "The machine is DIR, or the one NRV_MACHINE names. `nrvmachine COMMAND --help` gives "
           "its\narguments and more.\n\n"
           "commands:\n";
    std::vector<const Command*> sorted;
    for (const auto& c : Commands()) sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(),
              [](const Command* a, const Command* b) { return std::string(a->name) < b->name; });
    for (const Command* c : sorted) {
        std::string name = c->name;
        name.resize(std::max<std::size_t>(name.size() + 2, 12), ' ');
        out << "  " << name << (c->summary ? c->summary : FirstLine(c->help)) << "\n";
    }
}

}  // namespace

CommandRegistrar::CommandRegistrar(const Command& command) {
    Table().push_back(command);
}

const std::vector<Command>& Commands() {
    return Table();
}

std::string TakeValue(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
}

unsigned long long ParseNumber(const std::string& text, const char* what) {
    if (text.empty()) throw UsageError(std::string(what) + " is empty");
    char* end = nullptr;
    errno = 0;
    bool negative = text[0] == '-';
    unsigned long long v =
        negative ? static_cast<unsigned long long>(std::strtoll(text.c_str(), &end, 0))
                 : std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0')
        throw UsageError(std::string(what) + " is not a number: " + text);
    return v;
}

long long TakeRecordNumber(const std::vector<std::string>& args, std::size_t& i) {
    const std::string flag = args[i];
    std::string v = TakeValue(args, i);
    if (v.empty() || v[0] == '-') throw UsageError(flag + " needs a record number, not " + v);
    unsigned long long n = ParseNumber(v, flag.c_str());
    if (n > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        throw UsageError(flag + " is too large: " + v);
    return static_cast<long long>(n);
}

}  // namespace nrvtool

int main(int argc, char** argv) {
    using namespace nrvtool;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string machineDir;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--machine") {
            if (i + 1 >= args.size()) {
                std::cerr << "nrvmachine: --machine needs a directory\n";
                return 2;
            }
            machineDir = args[++i];
        } else if (args[i].rfind("--machine=", 0) == 0) {
            machineDir = args[i].substr(10);
        } else {
            break;
        }
    }
    // (The word `help` is a command of its own: the help requests of the machine.)
    if (i >= args.size() || args[i] == "--help" || args[i] == "-h") {
        PrintUsage(i >= args.size() ? std::cerr : std::cout);
        return i >= args.size() ? 2 : 0;
    }
    std::string name = args[i];
    const Command* command = nullptr;
    for (const auto& c : Commands())
        if (name == c.name) command = &c;
    if (!command) {
        std::cerr << "nrvmachine: unknown command '" << name << "' (see nrvmachine --help)\n";
        return 2;
    }
    std::vector<std::string> rest;
    if (i + 1 < args.size() && (args[i + 1] == "--help" || args[i + 1] == "-h")) {
        std::cout << "usage: nrvmachine " << command->synopsis << "\n\n" << command->help << "\n";
        return 0;
    }
    for (std::size_t k = i + 1; k < args.size(); ++k) {
        if (command->rawArguments && !rest.empty()) {
            rest.push_back(args[k]);
        } else if (args[k] == "--machine" && k + 1 < args.size()) {
            machineDir = args[++k];
        } else {
            rest.push_back(args[k]);
        }
    }
    try {
        if (!machineDir.empty() && command->needsMachine) nrv::Machine::Use(machineDir);
        if (command->needsMachine) nrv::Machine::Current();
        return command->run(rest);
    } catch (const UsageError& e) {
        std::cerr << "nrvmachine " << name << ": " << e.what() << "\n";
        return 2;
    } catch (const nrv::MachineError& e) {
        std::cerr << "nrvmachine " << name << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "nrvmachine " << name << ": " << e.what() << "\n";
        return 1;
    }
}
