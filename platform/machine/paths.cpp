#include "platform/machine/paths.h"

#include <cstdlib>
#include <vector>

#include "platform/base/case_fold.h"
#include "platform/machine/machine.h"

namespace nrv {
namespace {

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

bool IsInside(const std::filesystem::path& p, const std::filesystem::path& root) {
    auto rel = p.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// Trailing dots and blanks are dropped by Windows; a name must keep something else.
bool ValidComponent(const std::string& c) {
    for (char ch : c) {
        auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || ch == '<' || ch == '>' || ch == '"' || ch == '|' || ch == '?' ||
            ch == '*' || ch == ':')
            return false;
    }
    return true;
}

}  // namespace

DWORD ResolveWindowsPath(const std::string& windowsPath, std::filesystem::path& hostPath) {
    if (windowsPath.empty()) return ERROR_INVALID_NAME;
    std::string path = windowsPath;
    if (path.size() >= 2 && path[1] == ':') {
        if (FoldCaseByte(static_cast<unsigned char>(path[0])) != 'C') return ERROR_PATH_NOT_FOUND;
        path = path.substr(2);
        if (path.empty() || (path[0] != '\\' && path[0] != '/'))
            path = JoinWindowsPath(CurrentDirectory().substr(2), path);
    } else if (path[0] == '\\' || path[0] == '/') {
        if (path.size() > 1 && (path[1] == '\\' || path[1] == '/')) return ERROR_BAD_PATHNAME;
    } else {
        path = JoinWindowsPath(CurrentDirectory(), path).substr(2);
    }
    // Resolve "." and ".." on the Windows side first: a path may not climb above C:\.
    std::vector<std::string> parts;
    for (auto& c : SplitComponents(path)) {
        if (c == ".") continue;
        if (c == "..") {
            if (parts.empty()) return ERROR_ACCESS_DENIED;
            parts.pop_back();
            continue;
        }
        if (!ValidComponent(c)) return ERROR_INVALID_NAME;
        parts.push_back(c);
    }
    const Machine& machine = Machine::Current();
    std::filesystem::path cur = machine.DriveRoot();
    bool exists = true;
    for (const auto& part : parts) {
        std::filesystem::path next = cur / part;
        std::error_code ec;
        if (exists && !std::filesystem::exists(std::filesystem::symlink_status(next, ec))) {
            bool found = false;
            if (std::filesystem::is_directory(cur, ec)) {
                for (const auto& e : std::filesystem::directory_iterator(cur, ec)) {
                    if (NamesEqualNoCase(e.path().filename().string(), part)) {
                        next = e.path();
                        found = true;
                        break;
                    }
                }
            }
            exists = found;
        }
        cur = next;
    }
    // A link anywhere on the way may point out of the machine: judge where it really leads.
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(cur, ec);
    const auto& realDrive = machine.RealDriveRoot();
    if (ec || (real != realDrive && !IsInside(real, realDrive))) return ERROR_ACCESS_DENIED;
    hostPath = cur;
    return ERROR_SUCCESS;
}

std::optional<std::string> WindowsPathOf(const std::filesystem::path& hostPath) {
    const auto drive = Machine::Current().DriveRoot();
    auto abs = std::filesystem::absolute(hostPath).lexically_normal();
    if (abs == drive) return std::string("C:\\");
    if (!IsInside(abs, drive)) return std::nullopt;
    std::string out = "C:";
    for (const auto& c : abs.lexically_relative(drive)) {
        out += '\\';
        out += c.string();
    }
    return out;
}

std::string WindowsDirectoryOf(const std::string& windowsPath) {
    auto pos = windowsPath.find_last_of("\\/");
    if (pos == std::string::npos) return std::string();
    if (pos == 2 && windowsPath.size() > 1 && windowsPath[1] == ':')
        return windowsPath.substr(0, 3);
    return windowsPath.substr(0, pos);
}

std::string JoinWindowsPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '\\' || dir.back() == '/') return dir + name;
    return dir + "\\" + name;
}

std::string CurrentImagePath() {
    const char* env = std::getenv(kImagePathEnv);
    return env ? env : "";
}

std::string ApplicationDirectory() {
    return WindowsDirectoryOf(CurrentImagePath());
}

std::string CurrentDirectory() {
    const char* env = std::getenv(kCurrentDirEnv);
    if (env && *env) return env;
    std::string app = ApplicationDirectory();
    return app.empty() ? Machine::Current().Settings().systemDirectory : app;
}

std::vector<std::string> SearchDirectories() {
    const auto& s = Machine::Current().Settings();
    std::vector<std::string> dirs;
    if (!ApplicationDirectory().empty()) dirs.push_back(ApplicationDirectory());
    dirs.push_back(s.systemDirectory);
    dirs.push_back(s.windowsDirectory);
    return dirs;
}

std::optional<std::string> SearchMachineFile(const std::string& name) {
    std::filesystem::path host;
    auto isFile = [&](const std::string& win) {
        std::error_code ec;
        return ResolveWindowsPath(win, host) == ERROR_SUCCESS &&
               std::filesystem::is_regular_file(host, ec);
    };
    if (name.find_first_of("\\/:") != std::string::npos) {
        if (isFile(name)) return name;
        return std::nullopt;
    }
    for (const auto& d : SearchDirectories()) {
        std::string candidate = JoinWindowsPath(d, name);
        if (isFile(candidate)) {
            // Report the file under the name it has on the disk.
            return WindowsPathOf(host).value_or(candidate);
        }
    }
    return std::nullopt;
}

}  // namespace nrv
