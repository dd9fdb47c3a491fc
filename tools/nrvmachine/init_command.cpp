// nrvmachine init: creates a machine.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>

#include "peers/snmp/alert_push.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/process_table.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

// With --force: a machine shut down at DIR goes, to be made again; a running one stays.
void RemoveShutDownMachine(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::exists(dir / "machine.json", ec)) return;
    nrv::Machine::Use(dir);
    if (nrv::MachineIsBooted() || !nrv::ListMachineProcesses().empty())
        throw CommandError("the machine at " + dir.string() +
                           " runs; shut it down first (nrvmachine --machine " + dir.string() +
                           " shutdown)");
    std::filesystem::remove_all(dir, ec);
    if (ec) throw CommandError("cannot remove " + dir.string() + ": " + ec.message());
}

int RunInit(const std::vector<std::string>& args) {
    std::string dir;
    nrv::PlatformKind kind = nrv::PlatformKind::Nt4;
    std::string user, computer;
    int admin = -1, printer = -1, webAgentPort = -1;
    bool openUrls = false, webAgent = false, journal = false, force = false;
    double timeScale = 1.0;
    nrv::MessageBoxMode messageBoxes = nrv::MessageBoxMode::Display;
    nrv::MachineSetupOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--platform") {
            std::string v = TakeValue(args, i);
            if (!nrv::ParsePlatformKind(v, kind))
                throw UsageError("--platform must be win95, win98, nt351, nt4 or win2000, not " +
                                 v);
        } else if (a == "--user") {
            user = TakeValue(args, i);
            if (user.empty()) throw UsageError("--user needs a name");
        } else if (a == "--computer") {
            computer = TakeValue(args, i);
            static const std::regex kName("[A-Za-z0-9-]{1,15}");
            if (!std::regex_match(computer, kName))
                throw UsageError("--computer must be 1 to 15 letters, digits or '-', not '" +
                                 computer + "'");
        } else if (a == "--admin" || a == "--no-admin") {
            if (admin >= 0 && admin != (a == "--admin"))
                throw UsageError("--admin and --no-admin contradict each other");
            admin = a == "--admin";
        } else if (a == "--printer" || a == "--no-printer") {
            if (printer >= 0 && printer != (a == "--printer"))
                throw UsageError("--printer and --no-printer contradict each other");
            printer = a == "--printer";
        } else if (a == "--force") {
            force = true;
        } else if (a == "--time-scale") {
            std::string v = TakeValue(args, i);
            char* end = nullptr;
            timeScale = std::strtod(v.c_str(), &end);
            if (!end || *end || !(timeScale > 0) || timeScale > 1e6)
                throw UsageError("--time-scale must be a positive number, not " + v);
        } else if (a == "--snmp-extension") {
            options.snmpExtension = true;
        } else if (a == "--open-urls") {
            openUrls = true;
        } else if (a == "--web-agent") {
            webAgent = true;
        } else if (a == "--web-agent-port") {
            std::string v = TakeValue(args, i);
            char* end = nullptr;
            long port = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || !end || *end || port < 0 || port > 65535)
                throw UsageError("--web-agent-port must be 0..65535, not " + v);
            webAgentPort = static_cast<int>(port);
        } else if (a == "--hardware") {
            options.hardwareFile = TakeValue(args, i);
        } else if (a == "--trap-port") {
            std::string v = TakeValue(args, i);
            char* end = nullptr;
            long port = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || port < 1 || port > 65535)
                throw UsageError("--trap-port must be a port number, 1 to 65535, not " + v);
            options.trapPort = static_cast<int>(port);
        } else if (a == "--trap-version") {
            options.trapVersion = TakeValue(args, i);
            if (options.trapVersion != "v1" && options.trapVersion != "v2c" &&
                options.trapVersion != "inform")
                throw UsageError("--trap-version must be v1, v2c or inform, not " +
                                 options.trapVersion);
        } else if (a == "--alertmanager") {
            options.alertmanagers = TakeValue(args, i);
            const auto urls = snmpagent::SplitAlertmanagerUrls(options.alertmanagers);
            if (urls.empty()) throw UsageError("--alertmanager needs URL[,URL...]");
            for (const auto& url : urls)
                if (std::string why; !snmpagent::IsAlertmanagerUrl(url, &why))
                    throw UsageError("--alertmanager: " + why);
        } else if (a == "--message-boxes") {
            std::string v = TakeValue(args, i);
            if (!nrv::ParseMessageBoxMode(v, messageBoxes))
                throw UsageError("--message-boxes must be display, wait or answer, not " + v);
        } else if (a == "--journal") {
            journal = true;
        } else if (a == "--dmi") {
            options.dmiFile = TakeValue(args, i);
        } else if (a == "--backup") {
            options.backupProduct = TakeValue(args, i);
            if (options.backupProduct != "seagate" && options.backupProduct != "cheyenne")
                throw UsageError("--backup must be seagate or cheyenne, not " +
                                 options.backupProduct);
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else if (dir.empty()) {
            dir = a;
        } else {
            throw UsageError("one directory only");
        }
    }
    if (dir.empty()) throw UsageError("needs the machine's directory");
    if (force) RemoveShutDownMachine(dir);
    nrv::MachineSettings settings = nrv::MachineSettings::Defaults(kind);
    if (!user.empty()) settings.user = user;
    if (!computer.empty()) settings.computerName = computer;
    if (admin >= 0) settings.admin = admin;
    if (printer >= 0) settings.printer = printer;
    settings.timeScale = timeScale;
    settings.journal = journal;
    settings.messageBoxes = messageBoxes;
    settings.openUrls = openUrls;
    settings.webAgent = webAgent || webAgentPort >= 0;
    if (webAgentPort >= 0) settings.webAgentPort = webAgentPort;
    nrv::InitializeMachine(dir, settings, options);
    std::cout << "machine created at " << nrv::Machine::Current().Root().string() << "\n";
    return 0;
}

const CommandRegistrar kInit(
    {"init",
     "init DIR [--force] [--platform win95|win98|nt351|nt4|win2000] [--user NAME] "
     "[--computer NAME] "
     "[--admin|--no-admin] [--printer|--no-printer] [--time-scale N] "
     "[--hardware FILE|linux[:ROOT]] [--dmi FILE] [--backup seagate|cheyenne] "
     "[--snmp-extension] [--trap-port N] "
     "[--trap-version v1|v2c|inform] [--alertmanager URL[,URL...]] [--journal] [--open-urls] "
     "[--web-agent] [--web-agent-port N] [--message-boxes display|wait|answer]",
     "Creates a machine in DIR: its settings, a registry with the keys of a fresh\n"
     "installation, the Windows and system directories with the agent and the\n"
     "components it talks to, and its hardware: a description (FILE), or the files\n"
     "of the Linux machine under ROOT (default /), docs/hardware-linux.md.\n"
     "--computer NAME names the computer (NRVPC without it).\n"
     "--dmi FILE gives the machine a DMI service layer described by FILE\n"
     "(docs/dmi.md); without it the machine has none.\n"
     "--backup seagate|cheyenne installs stand-ins for that maker's proactive backup\n"
     "software, as the settings console's backup page looks for it (docs/peers.md).\n"
     "--snmp-extension installs the maker's SNMP extension (\"QLTAgent\", NRVAGENT.DLL)\n"
     "in the SNMP agent. --trap-port N (default 162) and --trap-version (default v1)\n"
     "say where and how the SNMP agent sends its traps. --alertmanager URL[,URL...]\n"
     "makes it push every alert to those Alertmanagers too (http://HOST:PORT; v2 API), and\n"
     "a \"back to normal\" as the end of its alert, retrying while one is away.\n"
     "--journal writes every event log entry to the host's journal too (or to syslog\n"
     "where no journal runs), docs/eventlog.md.\n"
     "--open-urls lets ShellExecute hand http addresses to the desktop's browser\n"
     "(xdg-open); without it they are only recorded (`nrvmachine shell log`).\n"
     "--web-agent installs the web agent: its two \"URL\" registry values, and a\n"
     "loopback HTTP server started at boot on port 2301 (--web-agent-port N; 0 takes\n"
     "any free port, which `nrvmachine info` shows once it runs).\n"
     "--message-boxes wait keeps every message box open until someone answers it (a\n"
     "person at a display, nrvmachine click or key); answer shows each box, records\n"
     "it and takes its default button at once; display, the default, waits while a\n"
     "display (nrvmachine display) is attached and answers at once otherwise. Either\n"
     "way the box is written to standard error and `nrvmachine messageboxes` lists it.\n"
     "--force replaces a machine already in DIR, once it is shut down (its files\n"
     "go); without it init refuses a directory that holds one.\n"
     "Defaults: nt4, an administrator, a printer, time scale 1.",
     false, false, RunInit, "make a machine in a directory"});

}  // namespace
}  // namespace nrvtool
