// nrvmachine info: what a machine is and what is installed on it.
#include <algorithm>
#include <iostream>
#include <vector>

#include "platform/include/nrv/extensions.h"
#include "platform/machine/machine.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/host_channels.h"
#include "tools/nrvmachine/message_box_words.h"

namespace nrvtool {
namespace {

std::string WebAgentWords(const nrv::MachineSettings& s) {
    if (!s.webAgent) return "not installed";
    std::string words = "loopback port " + std::to_string(s.webAgentPort);
    if (int running = nrv::MachineWebAgentPort())
        words += ", serving on " + std::to_string(running);
    return words;
}

int RunInfo(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("takes no arguments");
    const nrv::Machine& m = nrv::Machine::Current();
    const auto& s = m.Settings();
    std::cout << "machine:      " << m.Root().string() << "\n"
              << "platform:     " << nrv::PlatformKindName(s.platform) << "\n"
              << "computer:     " << s.computerName << "\n"
              << "user:         " << s.user << (s.admin ? " (administrator)" : " (ordinary user)")
              << "\n"
              << "printer:      " << (s.printer ? "default printer present" : "no printer") << "\n"
              << "open urls:    " << (s.openUrls ? "handed to xdg-open" : "recorded only") << "\n"
              << "web agent:    " << WebAgentWords(s) << "\n"
              << "time scale:   " << s.timeScale << "\n"
              << "hardware:     " << HardwareSourceWords() << "\n"
              << "message box:  " << MessageBoxModeWords(s.messageBoxes) << "\n"
              << "journal:      " << JournalWords() << "\n"
              << "windows dir:  " << s.windowsDirectory << "\n"
              << "system dir:   " << s.systemDirectory << "\n"
              << "files:\n";
    std::vector<std::string> files;
    auto drive = m.DriveRoot();
    for (const auto& e : std::filesystem::recursive_directory_iterator(drive)) {
        if (!e.is_regular_file()) continue;
        std::string rel = "C:\\" + std::filesystem::relative(e.path(), drive).string();
        std::replace(rel.begin(), rel.end(), '/', '\\');
        files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) std::cout << "  " << f << "\n";
    return 0;
}

const CommandRegistrar kInfo({"info", "info",
                              "Prints the machine's settings and the files installed on it.", true,
                              false, RunInfo,
                              "the machine's settings and the files installed on it"});

}  // namespace
}  // namespace nrvtool
