/*
 * Runs Windows programs under Wine on a virtual screen of their own. The constructor starts Xvfb,
 * learns its display number, makes a new Wine prefix and copies the built programs into it.
 * Command builds the argument list that Run and Start share: Run waits for the end under a time
 * limit, Start returns a program still running, and Inspect is Run with NRVINSP.EXE in front. The
 * destructor stops Wine before the screen it draws on, and removes the prefix last.
 */
#include "tests/win32/wine_desktop.h"

#include <cstdlib>
#include <stdexcept>

namespace nrvtest {
namespace {

const std::filesystem::path kWin32Build = NRV_WIN32_BUILD_DIR;
constexpr const char* kWine = "/usr/bin/wine";
constexpr const char* kXvfb = "/usr/bin/Xvfb";
// The machine's screen, so dialogs are centred alike.
constexpr const char* kScreen = "800x600x24";

}  // namespace

// Checks the installed programs first, then the build's files, and reports the first lack it
// meets; an empty result means that nothing on the list is missing.
std::optional<std::string> WineDesktop::Missing() {
    if (!std::filesystem::exists(kWine) || !std::filesystem::exists(kXvfb))
        return "Wine and Xvfb are not installed (./nrv deps --win32)";
    for (const char* file : {"payload/NRVALERT.EXE", "payload/NRVHCI.DLL", "tools/NRVINSP.EXE"})
        if (!std::filesystem::exists(kWin32Build / file))
            return "the Win32 build has no " + std::string(file) + " (./nrv build --win32)";
    return std::nullopt;
}

WineDesktop::WineDesktop() : prefix_(MakeTempDir("nrv-wine")) {
    // The display number comes back on standard output once the server listens.
    xvfb_ = std::make_unique<BackgroundProgram>(std::vector<std::string>{
        kXvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", kScreen});
    auto number = xvfb_->ReadLine(std::chrono::seconds(20));
    if (!number) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + *number;
    // wineboot makes the prefix; the server it leaves running ends with it.
    auto boot = Run({"wineboot", "-i"}, 120);
    if (boot.exitCode != 0)
        throw std::runtime_error("wineboot failed (" + std::to_string(boot.exitCode) +
                                 "): " + boot.err);
    const auto replace = std::filesystem::copy_options::overwrite_existing;
    for (const auto& entry : std::filesystem::directory_iterator(kWin32Build / "payload"))
        std::filesystem::copy_file(entry.path(), Directory() / entry.path().filename(), replace);
    std::filesystem::copy_file(kWin32Build / "tools" / "NRVINSP.EXE", Directory() / "NRVINSP.EXE",
                               replace);
}

WineDesktop::~WineDesktop() {
    // The first call tells the Wine server to end, the second waits until it has; otherwise it
    // could still write to the prefix during the removal. Each gives up after 20 seconds, so a
    // hung server cannot block the tests.
    RunProgram({"/usr/bin/timeout", "20", "/usr/bin/env", "WINEPREFIX=" + prefix_.string(),
                "/usr/bin/wineserver", "-k"});
    RunProgram({"/usr/bin/timeout", "20", "/usr/bin/env", "WINEPREFIX=" + prefix_.string(),
                "/usr/bin/wineserver", "-w"});
    xvfb_.reset();
    std::error_code ec;
    // The form with an error code does not throw on a failed removal, which a destructor must not
    // do.
    std::filesystem::remove_all(prefix_, ec);
}

std::vector<std::string> WineDesktop::Command(const std::vector<std::string>& args,
                                              const std::string& debug) const {
    // env sets the directory and the variables for this one program and leaves the test's own
    // environment as it is.
    std::vector<std::string> argv = {"/usr/bin/env", "-C", Directory().string(),
                                     "WINEPREFIX=" + prefix_.string(), "DISPLAY=" + display_,
                                     "WINEDEBUG=" + debug,
                                     // No .NET or HTML engine installers: nothing here needs them.
                                     "WINEDLLOVERRIDES=mscoree,mshtml=", kWine};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

CommandResult WineDesktop::Run(const std::vector<std::string>& args, int seconds) const {
    // Before the prefix is made, its programs start where it will be.
    std::filesystem::create_directories(Directory());
    auto argv = Command(args, "-all");
    // After the given seconds timeout asks the program to end, and 5 seconds later it kills it.
    argv.insert(argv.begin(), {"/usr/bin/timeout", "-k", "5", std::to_string(seconds)});
    return RunProgram(argv);
}

std::unique_ptr<BackgroundProgram> WineDesktop::Start(const std::vector<std::string>& args,
                                                      const std::string& debug) const {
    // Sets no time limit, unlike Run; the caller owns the returned program.
    return std::make_unique<BackgroundProgram>(Command(args, debug),
                                               BackgroundProgram::Output::Files);
}

CommandResult WineDesktop::Inspect(const std::vector<std::string>& args, int seconds) const {
    // The bare name is enough because Command starts in Directory(), where the constructor put the
    // file.
    std::vector<std::string> argv = {"NRVINSP.EXE"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, seconds);
}

}  // namespace nrvtest
