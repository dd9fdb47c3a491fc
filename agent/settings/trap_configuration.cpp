#include "agent/settings/trap_configuration.h"

#include <string>

#include "platform/include/handles.h"
#include "platform/include/modules.h"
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

// Deletes KEY below PARENT with every key under it, for a system without RegDeleteTree.
LONG DeleteKeyTree(HKEY parent, const char* name) {
    OpenKey key;
    LONG result = RegOpenKeyEx(parent, name, 0, KEY_ALL_ACCESS, key.Out());
    if (result != ERROR_SUCCESS) return result;
    std::string child(LongestOf(key.Get()).subkey + 1, '\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(child.size());
        // Always the first: each pass removes it.
        if (RegEnumKeyEx(key.Get(), 0, child.data(), &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        result = DeleteKeyTree(key.Get(), child.substr(0, size).c_str());
        if (result != ERROR_SUCCESS) return result;
    }
    return RegDeleteKey(parent, name);
}

}  // namespace

// The registry transaction calls exist from Windows Vista on: they are looked up by name, so the
// program also loads where they are missing.
struct CTrapConfigurationRewrite::TransactionCalls {
    decltype(&CreateTransaction) create = nullptr;
    decltype(&CommitTransaction) commit = nullptr;
    decltype(&RegCreateKeyTransacted) createKey = nullptr;
    decltype(&RegDeleteTree) deleteTree = nullptr;

    bool Complete() const { return create && commit && createKey && deleteTree; }
};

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

CTrapConfigurationRewrite::CTrapConfigurationRewrite() : m_calls(new TransactionCalls) {
    m_transactionLibrary = LoadLibrary("KTMW32.DLL");
    HMODULE registry = GetModuleHandle("ADVAPI32.DLL");
    if (!m_transactionLibrary || !registry) return;
    m_calls->create = reinterpret_cast<decltype(&CreateTransaction)>(
        GetProcAddress(m_transactionLibrary, "CreateTransaction"));
    m_calls->commit = reinterpret_cast<decltype(&CommitTransaction)>(
        GetProcAddress(m_transactionLibrary, "CommitTransaction"));
    m_calls->createKey = reinterpret_cast<decltype(&RegCreateKeyTransacted)>(
        GetProcAddress(registry, "RegCreateKeyTransactedA"));
    m_calls->deleteTree =
        reinterpret_cast<decltype(&RegDeleteTree)>(GetProcAddress(registry, "RegDeleteTreeA"));
}

CTrapConfigurationRewrite::~CTrapConfigurationRewrite() {
    if (m_traps) RegCloseKey(m_traps);
    // Closing a transaction that was not committed drops it.
    if (m_transaction) CloseHandle(m_transaction);
    if (m_transactionLibrary) FreeLibrary(m_transactionLibrary);
}

bool CTrapConfigurationRewrite::Transacted() const {
    return m_calls->Complete();
}

// Without transactions: the old key deleted, the new one written in its place, each step seen
// at once.
LONG CTrapConfigurationRewrite::BeginPlain() {
    OpenKey parameters;
    LONG result =
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSnmpParametersKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, parameters.Out(), nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = DeleteKeyTree(parameters.Get(), "TrapConfiguration");
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return result;
    return RegCreateKeyEx(parameters.Get(), "TrapConfiguration", 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_traps, nullptr);
}

LONG CTrapConfigurationRewrite::Begin() {
    if (!Transacted()) return BeginPlain();
    m_transaction = m_calls->create(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    if (m_transaction == INVALID_HANDLE_VALUE) {
        m_transaction = nullptr;
        return static_cast<LONG>(GetLastError());
    }
    OpenKey parameters;
    LONG result = m_calls->createKey(HKEY_LOCAL_MACHINE, kSnmpParametersKey, 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                     parameters.Out(), nullptr, m_transaction, nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = m_calls->deleteTree(parameters.Get(), "TrapConfiguration");
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return result;
    return m_calls->createKey(parameters.Get(), "TrapConfiguration", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_traps, nullptr,
                              m_transaction, nullptr);
}

LONG CTrapConfigurationRewrite::AddCommunity(const TrapCommunity& community) {
    if (!m_traps) return ERROR_INVALID_HANDLE;
    if (!IsCommunityName(community.name)) return ERROR_SUCCESS;
    OpenKey key;
    LONG result =
        m_transaction
            ? m_calls->createKey(m_traps, community.name.c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.Out(),
                                 nullptr, m_transaction, nullptr)
            : RegCreateKeyEx(m_traps, community.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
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
    if (!Transacted()) return m_traps ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    if (!m_transaction) return ERROR_INVALID_HANDLE;
    return m_calls->commit(m_transaction) ? ERROR_SUCCESS : static_cast<LONG>(GetLastError());
}

LONG WriteTrapConfiguration(const TrapConfiguration& configuration) {
    CTrapConfigurationRewrite rewrite;
    if (LONG result = rewrite.Begin()) return result;
    for (const auto& community : configuration)
        if (LONG result = rewrite.AddCommunity(community)) return result;
    return rewrite.Commit();
}
