#include "platform/base/command_line.h"

namespace nrv {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string QuoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote itself escaped.
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');  // the closing quote must stay a quote
    out += '"';
    return out;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> argv;
    std::size_t i = 0, n = line.size();
    std::string name;
    for (bool quoted = false; i < n; ++i) {
        char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsBlank(c)) break;
        name += c;
    }
    argv.push_back(name);
    bool quoted = false;
    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        while (i < n) {
            std::size_t slashes = 0;
            while (i < n && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
                continue;
            }
            arg.append(slashes, '\\');
            if (i >= n || (!quoted && IsBlank(line[i]))) break;
            arg += line[i++];
        }
        argv.push_back(arg);
    }
    return argv;
}

std::string BuildCommandLine(const std::vector<std::string>& argv) {
    std::string line;
    if (!argv.empty()) {
        std::string name;
        for (char c : argv[0])
            if (c != '"') name += c;
        const bool blank = name.empty() || name.find_first_of(" \t") != std::string::npos;
        if (blank) line += '"';
        line += name;
        if (blank) line += '"';
    }
    for (std::size_t k = 1; k < argv.size(); ++k) {
        line += ' ';
        line += QuoteArgument(argv[k]);
    }
    return line;
}

}  // namespace nrv
