// A Windows desktop for the differential test: a fresh Wine prefix on an Xvfb display of its
// own, with the Win32 build's payload and inspector installed in the system directory, where
// the agent is installed on Windows NT and where the peers keep their files. Every program it runs
// is bounded in time; the display and Wine's server end with it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace nrvtest {

class WineDesktop {
public:
    // Why no desktop can be made here (Wine, Xvfb or the Win32 build missing), or nullopt.
    static std::optional<std::string> Missing();

    WineDesktop();
    ~WineDesktop();
    WineDesktop(const WineDesktop&) = delete;
    WineDesktop& operator=(const WineDesktop&) = delete;

    // C:\windows\system32 of the prefix: the programs, the DLLs and their files.
    std::filesystem::path Directory() const { return prefix_ / "drive_c" / "windows" / "system32"; }

    // Runs a program of the system directory and waits for it at most `seconds`.
    CommandResult Run(const std::vector<std::string>& args, int seconds = 60) const;
    // Starts one (the agent), its output kept in files; `debug` is its WINEDEBUG.
    std::unique_ptr<BackgroundProgram> Start(const std::vector<std::string>& args,
                                             const std::string& debug = "-all") const;
    // NRVINSP.EXE with ARGS.
    CommandResult Inspect(const std::vector<std::string>& args, int seconds = 30) const;

private:
    std::vector<std::string> Command(const std::vector<std::string>& args,
                                     const std::string& debug) const;

    std::filesystem::path prefix_;
    std::string display_;
    std::unique_ptr<BackgroundProgram> xvfb_;
};

}  // namespace nrvtest
