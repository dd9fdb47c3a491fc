// Putting TESTPROG.EXE (tests/support/test_program.cpp) on a test machine and reading its reports.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/include/handles.h"
#include "platform/include/processes.h"
#include "platform/machine/paths.h"

namespace nrvtest {

// Copies the test program into the machine as WINDOWSPATH ("C:\WINNT\System32\TESTPROG.EXE").
inline void InstallTestProgram(const std::string& windowsPath) {
    std::filesystem::path host;
    if (nrv::ResolveWindowsPath(windowsPath, host) != ERROR_SUCCESS)
        throw std::runtime_error("bad machine path " + windowsPath);
    std::filesystem::create_directories(host.parent_path());
    // The machine's installer may have put it there already (as a link to the build's copy).
    if (std::filesystem::exists(host)) return;
    std::filesystem::copy_file(std::filesystem::path(NRV_TEST_PAYLOAD_DIR) / "TESTPROG.EXE", host,
                               std::filesystem::copy_options::overwrite_existing);
}

// What the program's `report` step wrote: each key's values in order (argv has several).
inline std::map<std::string, std::vector<std::string>> ParseReport(const std::string& text) {
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)].push_back(line.substr(eq + 1));
    }
    return out;
}

// Starts the installed test program ("TESTPROG " + STEPS) with CreateProcess.
inline bool StartTestProgram(const std::string& steps, PROCESS_INFORMATION& pi, DWORD flags = 0) {
    STARTUPINFO si = {};
    si.cb = sizeof si;
    std::string line = "TESTPROG " + steps;
    return CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                         &si, &pi);
}

// Ends a started program if it still runs and closes its handles.
inline void EndTestProgram(PROCESS_INFORMATION& pi) {
    if (!pi.hProcess) return;
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    pi = PROCESS_INFORMATION{};
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace nrvtest
