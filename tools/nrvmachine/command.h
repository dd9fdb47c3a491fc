// The commands of nrvmachine: each file defines one and registers it with a CommandRegistrar.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace nrvtool {

// Bad arguments: printed as "nrvmachine NAME: what", exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command that could not do its work: printed the same way, exit code 1.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Command {
    const char* name;
    const char* synopsis;  // one line: "init DIR [--platform KIND] ..."
    const char* help;      // the text of `nrvmachine NAME --help`
    bool needsMachine;     // false for init: the machine is made, not opened
    bool rawArguments;     // everything after the first argument belongs to it (run PROGRAM ARGS)
    int (*run)(const std::vector<std::string>& args);
    const char* summary = nullptr;  // its meaning in one line, for `nrvmachine --help`
};

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command);
};

const std::vector<Command>& Commands();

// Helpers for parsing: takes the value after a flag or throws UsageError.
std::string TakeValue(const std::vector<std::string>& args, std::size_t& i);
unsigned long long ParseNumber(const std::string& text, const char* what);
// The record number after a flag such as --since: a whole number, not negative.
long long TakeRecordNumber(const std::vector<std::string>& args, std::size_t& i);

}  // namespace nrvtool
