#include "platform/advapi32/event_log_sources.h"

#include <map>
#include <mutex>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "platform/machine/registry_store.h"
#include "platform/machine/registry_tree.h"

namespace nrv {
namespace {

// Logs and sources are named in Windows-1252, the registry's names in UTF-8.
// The subkeys of one key, or none when it is missing or unreadable.
std::vector<std::string> SubkeysOf(const std::string& path) {
    std::vector<RegistryKeyContents> keys;
    if (ReadRegistryTree(HKEY_LOCAL_MACHINE, Cp1252ToUtf8(path), false, keys) != ERROR_SUCCESS ||
        keys.empty())
        return {};
    std::vector<std::string> subkeys;
    for (const auto& subkey : keys.front().subkeys) subkeys.push_back(Utf8ToCp1252(subkey));
    return subkeys;
}

std::optional<std::string> FindSubkey(const std::string& path, const std::string& name) {
    for (const auto& subkey : SubkeysOf(path))
        if (NamesEqualNoCase(subkey, name)) return subkey;
    return std::nullopt;
}

// A string value's text up to its first zero; REG_SZ and REG_EXPAND_SZ alike.
std::string TextOf(const RegistryValue& value) {
    return Utf8ToCp1252(RegistryDataText(value.data));
}

std::vector<std::string> SplitFileList(const std::string& list) {
    std::vector<std::string> files;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string file = list.substr(start, end - start);
        while (!file.empty() && file.front() == ' ') file.erase(file.begin());
        while (!file.empty() && file.back() == ' ') file.pop_back();
        if (!file.empty()) files.push_back(ExpandSystemRoot(file));
        start = end + 1;
    }
    return files;
}

std::optional<std::string> LookUpEventSourceLog(const std::string& source) {
    for (const auto& log : SubkeysOf(kEventLogKey))
        if (FindSubkey(std::string(kEventLogKey) + "\\" + log, source)) return log;
    return std::nullopt;
}

// The logs of the sources looked up, kept while the registry does not change.
class SourceLogs {
public:
    std::optional<std::string> Find(const std::string& source) {
        const Machine* machine = &Machine::Current();
        // Read first: a change during the look-up leaves the answer stale for the next caller.
        const std::uint32_t count = RegistryChangeCount();
        const std::string key = FoldRegistryName(Cp1252ToUtf8(source));
        {
            std::lock_guard lock(lock_);
            if (machine_ != machine || count_ != count) {
                logs_.clear();
                machine_ = machine;
                count_ = count;
            }
            auto it = logs_.find(key);
            if (it != logs_.end()) return it->second;
        }
        std::optional<std::string> log = LookUpEventSourceLog(source);
        std::lock_guard lock(lock_);
        if (machine_ == machine && count_ == count) logs_[key] = log;
        return log;
    }

private:
    std::mutex lock_;
    const Machine* machine_ = nullptr;
    std::uint32_t count_ = 0;
    std::map<std::string, std::optional<std::string>> logs_;
};

}  // namespace

std::optional<std::string> FindEventSourceLog(const std::string& source) {
    static SourceLogs* logs = new SourceLogs;  // used until the process's last moment
    return logs->Find(source);
}

std::optional<std::string> FindEventLog(const std::string& log) {
    return FindSubkey(kEventLogKey, log);
}

EventSourceMessageFiles FindEventSourceMessageFiles(const std::string& log,
                                                    const std::string& source) {
    EventSourceMessageFiles files;
    std::vector<RegistryKeyContents> keys;
    std::string path = std::string(kEventLogKey) + "\\" + log + "\\" + source;
    if (ReadRegistryTree(HKEY_LOCAL_MACHINE, Cp1252ToUtf8(path), false, keys) != ERROR_SUCCESS ||
        keys.empty())
        return files;
    for (const auto& value : keys.front().values) {
        if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) continue;
        if (NamesEqualNoCase(value.name, "EventMessageFile"))
            files.eventFiles = SplitFileList(TextOf(value));
        else if (NamesEqualNoCase(value.name, "CategoryMessageFile"))
            files.categoryFiles = SplitFileList(TextOf(value));
    }
    return files;
}

std::string ExpandSystemRoot(const std::string& text) {
    const std::string& windows = Machine::Current().Settings().windowsDirectory;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
        if (close != std::string::npos) {
            std::string name = text.substr(i + 1, close - i - 1);
            if (NamesEqualNoCase(name, "SystemRoot") || NamesEqualNoCase(name, "windir")) {
                out += windows;
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace nrv
