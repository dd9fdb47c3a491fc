// nrvmachine run: runs a machine program in the foreground and waits for it.
#include <iostream>

#include "platform/base/codepage.h"
#include "platform/base/command_line.h"
#include "platform/kernel32/machine_programs.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

constexpr int kNotFound = 127;
constexpr int kCannotRun = 126;

int RunRun(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("needs the program to run");
    std::vector<std::string> argv;
    for (const auto& a : args) argv.push_back(nrv::Utf8ToCp1252(a));
    std::string commandLine = nrv::BuildCommandLine(argv);
    int exitCode = 0;
    DWORD error = nrv::RunMachineProgram(commandLine, exitCode);
    if (error != ERROR_SUCCESS) {
        std::cerr << "nrvmachine run: cannot run " << args[0] << ": "
                  << nrv::ProgramStartErrorText(error) << "\n";
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kNotFound
                                                                              : kCannotRun;
    }
    return exitCode;
}

const CommandRegistrar kRun(
    {"run", "run PROGRAM [ARGS...]",
     "Runs a machine program and waits for it. PROGRAM is a Windows path\n"
     "(C:\\WINNT\\SNMP.EXE) or a bare name, looked for in the system directory,\n"
     "then the Windows directory (never the current directory); a name without\n"
     "an extension gets .EXE. The arguments reach the program as one Windows\n"
     "command line. The program shares this terminal and these standard streams.\n"
     "Exit code: the program's, 128 + N when signal N ended it, 127 when it was\n"
     "not found, 126 when it could not be started (a library, such as NRVHCI.DLL,\n"
     "is not a program).",
     true, true, RunRun, "run a machine program (NRVALERT.EXE /EXE) and wait for it"});

}  // namespace
}  // namespace nrvtool
