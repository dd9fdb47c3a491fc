// The simulated machine a process runs on: its directory, its settings and who the process is.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/base/error_mapping.h"
#include "platform/include/nrv/extensions.h"

namespace nrv {

// A machine that is missing, unreadable or damaged (by default its settings; one of its stores
// when the failure says so). Tools report `what()` on one line and exit 2; APIs answer the code
// platform/base/error_mapping.h gives.
class MachineError : public PlatformFailure {
public:
    explicit MachineError(const std::string& what, Failure failure = Failure::MachineUnreadable)
        : PlatformFailure(failure, what) {}
};

enum class PlatformKind { Win95, Win98, Nt351, Nt4, Win2000 };

const char* PlatformKindName(PlatformKind kind);
bool ParsePlatformKind(const std::string& name, PlatformKind& kind);
bool IsNtKind(PlatformKind kind);

// The port the web agent's pages are addressed at.
constexpr int kWebAgentPort = 2301;

// What a message box does on the machine: shown, recorded and answered with its default button at
// once (tests and the demo), or kept open until someone answers it.
// How the machine's message boxes are answered: at once with their default button, by someone, or
// by someone while a display is attached (a person may be watching) and at once otherwise.
enum class MessageBoxMode { Answer, Wait, Display };
const char* MessageBoxModeName(MessageBoxMode mode);
bool ParseMessageBoxMode(const std::string& name, MessageBoxMode& mode);

// The settings `nrvmachine init` writes into machine.json.
struct MachineSettings {
    PlatformKind platform = PlatformKind::Nt4;
    std::string user = "operador";
    bool admin = true;
    bool printer = true;
    double timeScale = 1.0;
    std::string computerName = "NRVPC";
    std::string windowsDirectory;      // "C:\WINNT" or "C:\WINDOWS"
    std::string systemDirectory;       // "...\System32" or "...\SYSTEM"
    int utcOffsetMinutes = 0;          // the machine's time zone, for local time
    bool openUrls = false;             // ShellExecute hands http addresses to the desktop's browser
    bool webAgent = false;             // the web agent is installed and started at boot
    int webAgentPort = kWebAgentPort;  // its loopback port; 0: any free port
    bool journal = false;              // every event log entry also goes to the host's journal
    MessageBoxMode messageBoxes = MessageBoxMode::Display;

    static MachineSettings Defaults(PlatformKind platform);
};

class Machine {
public:
    // The machine selected by NRV_MACHINE (or the last Use()); throws MachineError.
    static Machine& Current();
    // Selects the machine in DIR for this process and the programs it starts.
    static void Use(const std::filesystem::path& dir);
    // True when a machine has been selected and is readable.
    static bool Available();

    const std::filesystem::path& Root() const { return root_; }
    const MachineSettings& Settings() const { return settings_; }
    std::filesystem::path DriveRoot() const { return root_ / "drive_c"; }
    // The C: drive with every link on the way to it followed, as it was when the machine was
    // selected.
    const std::filesystem::path& RealDriveRoot() const { return realDrive_; }
    std::filesystem::path StateDir() const { return root_ / "state"; }
    std::filesystem::path DatabasePath(const std::string& name) const {
        return root_ / (name + ".db");
    }

    // What tells this machine from another made later at the same path (machine.json's "id",
    // drawn by init; empty for a machine made before there was one).
    const std::string& Id() const { return id_; }

    // The identity of this process: LocalSystem when started as a service, else the logged-on user.
    Identity CurrentIdentity() const;

    // Writes a fresh machine.json and the directory tree; throws MachineError.
    static void Create(const std::filesystem::path& dir, const MachineSettings& settings);

private:
    explicit Machine(std::filesystem::path root);
    std::filesystem::path root_;
    std::filesystem::path realDrive_;
    MachineSettings settings_;
    std::string id_;
};

// Environment variable that selects the machine, and the one that marks a service process.
constexpr const char* kMachineEnv = "NRV_MACHINE";
constexpr const char* kIdentityEnv = "NRV_IDENTITY";
// The id of the machine a program was started on: a program finds no other machine at that path.
constexpr const char* kMachineIdEnv = "NRV_MACHINE_ID";

}  // namespace nrv
