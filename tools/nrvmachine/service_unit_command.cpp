// nrvmachine service-unit: a systemd unit that boots the machine with the host (or with the
// user's session) and shuts it down cleanly when the host stops.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>

#include "platform/machine/machine.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

// A word of a unit's command line or assignment: quoted, with systemd's escapes, and % as %%
// (systemd's specifiers), so a machine folder with blanks or quotes stays one word.
std::string UnitWord(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

std::filesystem::path ThisProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw CommandError("cannot find this program's path: " + ec.message());
    return self;
}

std::string UserName() {
    const passwd* pw = getpwuid(getuid());
    return pw ? pw->pw_name : std::to_string(getuid());
}

std::filesystem::path UnitFolder(bool user) {
    if (!user) return "/etc/systemd/system";
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "systemd/user";
    const char* home = std::getenv("HOME");
    if (!home || !*home) throw CommandError("HOME is not set: cannot place a user unit");
    return std::filesystem::path(home) / ".config/systemd/user";
}

std::string UnitText(const std::string& machine, bool user) {
    const std::string tool = UnitWord(ThisProgram().string());
    const std::string machineArg = UnitWord(machine);
    std::string unit =
        "[Unit]\n"
        "Description=nrvalert machine " +
        machine +
        "\n"
        "Documentation=man:systemd.service(5)\n"
        "After=local-fs.target\n\n"
        "[Service]\n"
        "Type=oneshot\n"
        "RemainAfterExit=yes\n";
    if (!user) unit += "User=" + UserName() + "\n";
    unit += "ExecStart=" + tool + " --machine " + machineArg + " boot\n" + "ExecStop=" + tool +
            " --machine " + machineArg + " shutdown\n" +
            // The shut-down plays the session end to every window, then ends what is left.
            "TimeoutStopSec=120\n"
            "KillMode=mixed\n\n"
            "[Install]\n"
            "WantedBy=" +
            (user ? "default.target" : "multi-user.target") + "\n";
    return unit;
}

int RunServiceUnit(const std::vector<std::string>& args) {
    std::string name, output;
    bool user = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--user") {
            user = true;
        } else if (args[i] == "--output") {
            output = TakeValue(args, i);
        } else if (!args[i].empty() && args[i][0] == '-') {
            throw UsageError("unknown option " + args[i]);
        } else if (!name.empty()) {
            throw UsageError("takes one NAME");
        } else {
            name = args[i];
        }
    }
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ".service") == 0)
        name.resize(name.size() - 8);
    static const std::regex kUnitName("[A-Za-z0-9:_.\\\\-]{1,200}");
    if (!std::regex_match(name, kUnitName))
        throw UsageError("NAME must be a unit name: letters, digits and : _ . - \\ (not '" + name +
                         "')");
    const std::string machine = std::filesystem::absolute(nrv::Machine::Current().Root()).string();
    const std::filesystem::path path =
        output.empty() ? UnitFolder(user) / (name + ".service") : std::filesystem::path(output);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::trunc);
    out << UnitText(machine, user);
    if (!out.flush()) throw CommandError("cannot write " + path.string());
    const std::string systemctl = user ? "systemctl --user" : "systemctl";
    std::cout << "wrote " << path.string() << "\n"
              << "start it with the host:  " << systemctl << " daemon-reload && " << systemctl
              << " enable --now " << name << ".service\n"
              << "see it:                  " << systemctl << " status " << name << ".service\n"
              << "stop it:                 " << systemctl << " stop " << name << ".service\n";
    if (user)
        std::cout << "(a user unit runs while you are logged in; `loginctl enable-linger` keeps it "
                     "running without a session)\n";
    return 0;
}

const CommandRegistrar kServiceUnit(
    {"service-unit", "service-unit NAME [--user] [--output FILE]",
     "Writes a systemd unit NAME.service that boots this machine when the host starts and shuts\n"
     "it down cleanly when the host stops (nrvmachine boot and shutdown, run as you), and\n"
     "shows the systemctl commands that enable, inspect and stop it.\n\n"
     "  --user         a user unit (~/.config/systemd/user), started with your session\n"
     "  --output FILE  writes the unit there instead (to read it, or install it elsewhere)\n\n"
     "Without --user the unit goes to /etc/systemd/system, which needs root.",
     true, false, RunServiceUnit, "write a systemd unit that boots the machine with the host"});

}  // namespace
}  // namespace nrvtool
