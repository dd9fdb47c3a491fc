#include "peers/hwlinux/reader/sys_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace nrv::hwlinux {
namespace {

// Attribute files hold a line or a page; anything longer is not an attribute.
constexpr std::size_t kTextLimit = 64 * 1024;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A short printable text as it is (without its line break), anything else by its size.
std::string TracedValue(const std::string& data) {
    std::string text = data;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    });
    if (printable && text.size() <= 64) return text;
    return "(" + std::to_string(data.size()) + " bytes)";
}

}  // namespace

std::optional<std::string> SysTree::Bytes(const std::string& relative, std::size_t maxBytes) const {
    int fd = open(PathOf(relative).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buffer[4096];
    bool failed = false;
    while (data.size() < maxBytes) {
        std::size_t want = std::min(sizeof buffer, maxBytes - data.size());
        ssize_t n = read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (failed) return std::nullopt;
    if (trace_) trace_->emplace_back(relative, TracedValue(data));
    return data;
}

std::optional<std::string> SysTree::Text(const std::string& relative) const {
    auto data = Bytes(relative, kTextLimit);
    if (!data) return std::nullopt;
    while (!data->empty() && std::isspace(static_cast<unsigned char>(data->back())))
        data->pop_back();
    return data;
}

std::optional<std::int64_t> SysTree::Number(const std::string& relative) const {
    auto text = Text(relative);
    if (!text || text->empty()) return std::nullopt;
    const char* begin = text->c_str();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE) return std::nullopt;
    return value;
}

bool SysTree::Exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(PathOf(relative), ec);
}

std::vector<std::string> SysTree::List(const std::string& relative,
                                       const std::string& prefix) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(PathOf(relative), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

std::string Join(const std::string& a, const std::string& b) {
    return a + "/" + b;
}

bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && IsDigit(a[ie])) ++ie;
            while (je < b.size() && IsDigit(b[je])) ++je;
            // Without leading zeros the longer run is the larger number.
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            if (ie - is != je - js) return ie - is < je - js;
            int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

std::optional<std::string> StemOf(const std::string& name, const std::string& suffix) {
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    return name.substr(0, name.size() - suffix.size());
}

std::optional<std::uint32_t> TrailingNumber(const std::string& name) {
    std::size_t start = name.size();
    while (start > 0 && IsDigit(name[start - 1])) --start;
    if (start == name.size() || name.size() - start > 9) return std::nullopt;
    return static_cast<std::uint32_t>(std::strtoul(name.c_str() + start, nullptr, 10));
}

}  // namespace nrv::hwlinux
