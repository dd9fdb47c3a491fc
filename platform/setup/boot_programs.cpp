#include "platform/setup/boot_programs.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "platform/base/codepage.h"
#include "platform/kernel32/machine_programs.h"
#include "platform/machine/machine_setup.h"

namespace nrv {
namespace {

std::filesystem::path BootProgramsFile() {
    return Machine::Current().StateDir() / "boot-programs";
}

void StartBootPrograms(const MachineSetupOptions&) {
    std::ifstream in(BootProgramsFile(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ProgramLaunch launch;
        launch.commandLine = line;
        launch.ownConsole = true;
        ProcessKey started;
        DWORD error = FindProgramOfCommandLine(line, launch.imagePath);
        if (error == ERROR_SUCCESS) error = StartMachineProgram(launch, started);
        // One broken entry does not keep the machine, or the programs after it, from starting.
        if (error != ERROR_SUCCESS)
            std::cerr << "boot: cannot start " << Cp1252ToUtf8(line) << ": "
                      << ProgramStartErrorText(error) << "\n";
    }
}

const BootStepRegistrar kBootPrograms(50, "boot programs", StartBootPrograms);

}  // namespace

DWORD AddBootProgram(const std::string& commandLine) {
    if (commandLine.find_first_not_of(" \t") == std::string::npos ||
        commandLine.find_first_of("\r\n") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    std::string record = commandLine + "\n";
    int fd = open(BootProgramsFile().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return ERROR_WRITE_FAULT;
    // One write of the whole line: processes adding at once never interleave their lines.
    bool whole = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    close(fd);
    return whole ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

}  // namespace nrv
