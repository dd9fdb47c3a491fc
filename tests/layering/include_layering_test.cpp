// The layering rule of the tree, read from the #include lines of every source file: the agent
// and the framework see only the platform's public headers, and each platform folder sees only
// the folders it builds on (docs/architecture.md draws them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each platform folder builds on, besides itself and include/.
const std::map<std::string, std::set<std::string>> kPlatformBuildsOn = {
    {"include", {}},
    {"base", {}},
    {"machine", {"base"}},
    {"drivers", {"base"}},
    {"kernel32", {"base", "machine"}},
    {"advapi32", {"base", "machine", "kernel32"}},
    {"gdi32", {"base", "machine", "drivers"}},
    {"user32", {"base", "machine", "kernel32", "advapi32", "gdi32", "drivers"}},
    {"comctl32", {"base", "machine", "kernel32", "user32", "gdi32", "drivers"}},
    {"version", {"base", "machine", "kernel32"}},
    {"imm32", {"base", "machine", "kernel32"}},
    {"comdlg32", {"base", "machine", "kernel32", "user32"}},
    {"shell32", {"base", "machine", "kernel32", "user32"}},
    {"setup", {"base", "machine", "kernel32", "advapi32", "user32", "version", "shell32"}},
    // The service control manager, a program of the machine built on the layer.
    {"services", {"base", "machine", "kernel32", "advapi32"}},
};

// The one documented exception of peers/: the stand-ins' record of what they were told is a
// machine database shared with the tools, which follow it by its change word.
const std::map<std::string, std::set<std::string>> kPeerExceptions = {
    {"peers/notices_store/notice_store.cpp",
     {"platform/machine/machine.h", "platform/machine/machine_db.h",
      "platform/machine/store_changes.h"}},
};

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::string TopFolder(const std::string& path) {
    return path.substr(0, path.find('/'));
}

std::string PlatformFolder(const std::string& path) {
    // "platform/user32/x.cpp" -> "user32"
    auto rest = path.substr(std::string("platform/").size());
    return rest.substr(0, rest.find('/'));
}

// Whether FILE (a path from the top of the tree) may include the quoted header HEADER.
bool MayIncludeQuoted(const std::string& file, const std::string& header) {
    const std::string top = TopFolder(file);
    const bool platformHeader = StartsWith(header, "platform/");
    const bool publicHeader = StartsWith(header, "platform/include/");
    if (top == "agent") {
        return publicHeader || StartsWith(header, "framework/") || StartsWith(header, "agent/");
    }
    if (top == "framework") return publicHeader || StartsWith(header, "framework/");
    if (top == "peers") {
        if (publicHeader || StartsWith(header, "peers/")) return true;
        auto exception = kPeerExceptions.find(file);
        return exception != kPeerExceptions.end() && exception->second.count(header) > 0;
    }
    if (top == "platform") {
        if (!platformHeader) return false;
        // The Windows headers never lean on ours (platform/include/nrv/).
        if (StartsWith(file, "platform/include/") && !StartsWith(file, "platform/include/nrv/") &&
            StartsWith(header, "platform/include/nrv/"))
            return false;
        const std::string from = PlatformFolder(file);
        const std::string to = PlatformFolder(header);
        if (to == "include" || to == from) return true;
        auto rule = kPlatformBuildsOn.find(from);
        return rule != kPlatformBuildsOn.end() && rule->second.count(to) > 0;
    }
    return true;
}

// Angle-bracket headers: the C++ standard library has no extension and no folder.
bool MayIncludeSystem(const std::string& file, const std::string& header) {
    const std::string top = TopFolder(file);
    const bool standard = std::regex_match(header, std::regex("[a-z_]+"));
    if (top == "agent" || top == "framework") return standard;
    if (StartsWith(file, "platform/include/")) return standard;
    return true;
}

}  // namespace

// The violations of one file's text, one line each ("FILE: HEADER").
std::vector<std::string> LayeringViolations(const std::string& file, const std::string& text) {
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, includeLine)) continue;
        const std::string header = m[2];
        const bool ok =
            m[1] == "\"" ? MayIncludeQuoted(file, header) : MayIncludeSystem(file, header);
        if (!ok) found.push_back(file + ": " + header);
    }
    return found;
}

TEST(IncludeLayering, RuleRefusesWhatCrossesALayer) {
    struct Case {
        const char* file;
        const char* line;
        bool allowed;
    } cases[] = {
        {"agent/monitor/x.cpp", "#include \"platform/include/registry.h\"", true},
        {"agent/monitor/x.cpp", "#include \"framework/core/win_app.h\"", true},
        {"agent/monitor/x.cpp", "#include \"platform/machine/machine.h\"", false},
        {"agent/monitor/x.cpp", "#include \"platform/kernel32/modules.h\"", false},
        {"agent/monitor/x.cpp", "#include <sqlite3.h>", false},
        {"agent/monitor/x.cpp", "#include <sys/stat.h>", false},
        {"agent/monitor/x.cpp", "#include <vector>", true},
        {"framework/core/x.cpp", "#include \"platform/base/codepage.h\"", false},
        {"framework/core/x.cpp", "#include \"agent/app/alert_app.h\"", false},
        {"peers/hwsim/x.cpp", "#include \"platform/machine/machine.h\"", false},
        {"peers/hwsim/x.cpp", "#include <unistd.h>", true},
        {"peers/hwsim/x.cpp", "#include \"peers/hwsim/model/description_file.h\"", true},
        {"peers/hwsim/x.cpp", "#include \"agent/alerts/alert_type.h\"", false},
        {"peers/hwsim/x.cpp", "#include \"framework/core/win_app.h\"", false},
        {"peers/hwsim/x.cpp", "#include \"tools/nrvmachine/command.h\"", false},
        {"peers/notices_store/notice_store.cpp", "#include \"platform/machine/machine_db.h\"",
         true},
        {"platform/include/x.h", "#include \"platform/machine/machine.h\"", false},
        {"platform/include/x.h", "#include <pthread.h>", false},
        {"platform/include/x.h", "#include \"platform/include/nrv/extensions.h\"", false},
        {"platform/include/nrv/x.h", "#include \"platform/include/wintypes.h\"", true},
        {"platform/kernel32/x.cpp", "#include \"platform/include/nrv/extensions.h\"", true},
        {"platform/base/x.cpp", "#include \"platform/machine/machine.h\"", false},
        {"platform/machine/x.cpp", "#include \"platform/user32/windows/window_table.h\"", false},
        {"platform/user32/x.cpp", "#include \"platform/machine/desktop_db.h\"", true},
        {"platform/setup/x.cpp", "#include \"platform/user32/windows/broadcast.h\"", true},
        {"platform/setup/x.cpp", "#include \"platform/comctl32/tree_view.h\"", false},
        {"platform/user32/remote/x.cpp", "#include \"platform/user32/windows/window_table.h\"",
         true},
        {"platform/kernel32/x.cpp", "#include <sqlite3.h>", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayeringViolations(c.file, c.line).empty(), c.allowed) << c.file << " " << c.line;
    }
}

// docs/architecture.md draws the platform's rule as a table, one row per folder: the rule the
// test checks is the one the doc gives, folder for folder.
TEST(IncludeLayering, TheDocumentedRuleIsTheCheckedOne) {
    std::ifstream in(fs::path(NRV_SOURCE_DIR) / "docs" / "architecture.md");
    ASSERT_TRUE(in);
    static const std::regex row(R"(^\| (`platform/[^|]*)\|([^|]*)\|)");
    static const std::regex folder(R"(`(?:platform/)?([a-z0-9]+)/`)");
    auto folders = [](const std::string& cell) {
        std::set<std::string> found;
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), folder);
             it != std::sregex_iterator(); ++it)
            found.insert((*it)[1]);
        return found;
    };
    std::map<std::string, std::set<std::string>> documented;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        for (const std::string& f : folders(m[1])) {
            std::set<std::string> on = folders(m[2]);
            on.erase(f);  // "itself", or include/ naming itself
            documented[f] = on;
        }
    }
    EXPECT_EQ(documented, kPlatformBuildsOn);
}

TEST(IncludeLayering, TreeFollowsTheRule) {
    const fs::path top = NRV_SOURCE_DIR;
    std::vector<std::string> violations;
    for (const char* folder : {"agent", "framework", "peers", "platform"}) {
        for (const auto& entry : fs::recursive_directory_iterator(top / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in"))
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            auto found = LayeringViolations(fs::relative(entry.path(), top).string(), text.str());
            violations.insert(violations.end(), found.begin(), found.end());
        }
    }
    std::string all;
    for (const auto& v : violations) all += v + "\n";
    EXPECT_TRUE(violations.empty()) << "includes that cross a layer:\n" << all;
}
