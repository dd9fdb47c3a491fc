// Starting machine programs: real Linux executables installed in the machine's drive under their
// Windows names. Each runs as the leader of a process group of its own, is told its machine, image
// path, command line, current directory and identity through the environment, and is entered in
// the machine's process table. CreateProcess, the boot step and `nrvmachine run` start programs
// here; so will the service control manager (as LocalSystem).
#pragma once

#include <string>

#include "platform/include/wintypes.h"
#include "platform/machine/process_identity.h"

namespace nrv {

struct ProgramLaunch {
    std::string imagePath;         // Windows path of the program file
    std::string commandLine;       // the whole Windows command line; argv is split from it
    std::string currentDirectory;  // Windows path; empty: the starter's current directory
    bool asLocalSystem = false;    // a service process: NRV_IDENTITY=LocalSystem
    // A console of its own (or none): a session of its own, no terminal, standard streams on
    // /dev/null. Otherwise the program shares the starter's terminal and standard streams.
    bool ownConsole = false;
};

// Finds a program file: a name with a directory is taken as it is, a bare name is searched by
// SearchMachineFile (never in the current directory). With `addExe`, a name without an extension
// gets ".EXE". Gives the Windows path as the disk spells it; ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_INVALID_NAME otherwise.
DWORD FindMachineProgram(const std::string& name, bool addExe, std::string& imagePath);
// The program a command line names by its first token, as CreateProcess without an application
// name reads it (a quoted token may hold blanks; an unquoted one ends at the first blank).
DWORD FindProgramOfCommandLine(const std::string& commandLine, std::string& imagePath);

// Starts the program and records it in the process table. Returns ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND, ERROR_DIRECTORY (bad current directory), ERROR_BAD_EXE_FORMAT (not a
// program), ERROR_ACCESS_DENIED or ERROR_NOT_ENOUGH_MEMORY. The caller is its parent and must
// collect it (waitpid) when it ends.
DWORD StartMachineProgram(const ProgramLaunch& launch, ProcessKey& started);

// Runs the program a command line names in the foreground, sharing this process's terminal and
// standard streams, and waits for it: its exit code, or 128 + the signal that ended it. Signals
// that would end this process are passed on to the program's group.
DWORD RunMachineProgram(const std::string& commandLine, int& exitCode);

// A short text for the errors above ("no such program", ...), for tools and logs.
std::string ProgramStartErrorText(DWORD error);

}  // namespace nrv
