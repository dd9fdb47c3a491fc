#include "agent/settings/trap_configuration.h"

#include <string>

#include "platform/include/handles.h"
#include "platform/include/registry.h"
#include "platform/include/transactions.h"

namespace {

// A key name's limit, as the registry has it.
constexpr std::size_t kMaxKeyName = 255;

class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (m_key) RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

LONG OpenTrapKey(OpenKey& key) {
    LONG result = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTrapConfigurationKey, 0, KEY_READ, key.Out());
    if (result != ERROR_FILE_NOT_FOUND) return result;
    return RegCreateKeyEx(HKEY_LOCAL_MACHINE, kTrapConfigurationKey, 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
}

// The longest names and data below KEY, so that every entry is read whole.
struct Longest {
    DWORD subkey = 0, valueName = 0, valueData = 0;
};

Longest LongestOf(HKEY key) {
    Longest longest;
    RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, &longest.subkey, nullptr, nullptr,
                    &longest.valueName, &longest.valueData, nullptr, nullptr);
    return longest;
}

std::vector<std::string> Destinations(HKEY traps, const std::string& community) {
    std::vector<std::string> destinations;
    OpenKey key;
    if (RegOpenKeyEx(traps, community.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return destinations;
    const Longest longest = LongestOf(key.Get());
    std::string name(longest.valueName + 1, '\0');
    std::string data(longest.valueData + 1, '\0');
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size() - 1);
        DWORD type = 0;
        if (RegEnumValue(key.Get(), i, name.data(), &nameSize, nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &dataSize) != ERROR_SUCCESS)
            break;
        // The text up to its terminating zero.
        std::string text(data.data(), dataSize);
        destinations.push_back(text.substr(0, text.find('\0')));
    }
    return destinations;
}

}  // namespace

bool IsCommunityName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxKeyName && name.find('\\') == std::string::npos;
}

bool ReadTrapConfiguration(TrapConfiguration& configuration) {
    configuration.clear();
    OpenKey traps;
    if (OpenTrapKey(traps) != ERROR_SUCCESS) return false;
    std::string name(LongestOf(traps.Get()).subkey + 1, '\0');
    for (DWORD i = 0;; ++i) {
        DWORD size = static_cast<DWORD>(name.size());
        if (RegEnumKeyEx(traps.Get(), i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        TrapCommunity community{name.substr(0, size), {}};
        community.destinations = Destinations(traps.Get(), community.name);
        configuration.push_back(std::move(community));
    }
    return true;
}

CTrapConfigurationRewrite::CTrapConfigurationRewrite() = default;

CTrapConfigurationRewrite::~CTrapConfigurationRewrite() {
    if (m_traps) RegCloseKey(m_traps);
    // Closing a transaction that was not committed drops it.
    if (m_transaction) CloseHandle(m_transaction);
}

LONG CTrapConfigurationRewrite::Begin() {
    m_transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    if (m_transaction == INVALID_HANDLE_VALUE) {
        m_transaction = nullptr;
        return static_cast<LONG>(GetLastError());
    }
    OpenKey parameters;
    LONG result = RegCreateKeyTransacted(HKEY_LOCAL_MACHINE, kSnmpParametersKey, 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                         parameters.Out(), nullptr, m_transaction, nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = RegDeleteTree(parameters.Get(), "TrapConfiguration");
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return result;
    return RegCreateKeyTransacted(parameters.Get(), "TrapConfiguration", 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_traps,
                                  nullptr, m_transaction, nullptr);
}

LONG CTrapConfigurationRewrite::AddCommunity(const TrapCommunity& community) {
    if (!m_traps) return ERROR_INVALID_HANDLE;
    if (!IsCommunityName(community.name)) return ERROR_SUCCESS;
    OpenKey key;
    LONG result =
        RegCreateKeyTransacted(m_traps, community.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, key.Out(), nullptr, m_transaction, nullptr);
    // A community whose key cannot be made is left out; the others are written.
    if (result != ERROR_SUCCESS) return ERROR_SUCCESS;
    for (std::size_t i = 0; i < community.destinations.size(); ++i) {
        const std::string& destination = community.destinations[i];
        result = RegSetValueEx(key.Get(), std::to_string(i).c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(destination.c_str()),
                               static_cast<DWORD>(destination.size() + 1));
        if (result != ERROR_SUCCESS) return result;
    }
    return ERROR_SUCCESS;
}

LONG CTrapConfigurationRewrite::Commit() {
    if (!m_transaction) return ERROR_INVALID_HANDLE;
    return CommitTransaction(m_transaction) ? ERROR_SUCCESS : static_cast<LONG>(GetLastError());
}

LONG WriteTrapConfiguration(const TrapConfiguration& configuration) {
    CTrapConfigurationRewrite rewrite;
    if (LONG result = rewrite.Begin()) return result;
    for (const auto& community : configuration)
        if (LONG result = rewrite.AddCommunity(community)) return result;
    return rewrite.Commit();
}
