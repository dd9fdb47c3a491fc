// The SNMP agent's trap destinations as the agent of the machine keeps them: under
// Parameters\TrapConfiguration one subkey per community, named after it, holding one text value
// per destination. Read in the registry's order; written whole, in one registry transaction, so
// an agent ended at any point leaves either the old configuration or the new one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

inline constexpr const char* kSnmpParametersKey =
    "System\\CurrentControlSet\\Services\\SNMP\\Parameters";
inline constexpr const char* kTrapConfigurationKey =
    "System\\CurrentControlSet\\Services\\SNMP\\Parameters\\TrapConfiguration";

struct TrapCommunity {
    std::string name;
    std::vector<std::string> destinations;
    bool operator==(const TrapCommunity&) const = default;
};
using TrapConfiguration = std::vector<TrapCommunity>;

// Whether NAME can be a community's key: not empty, no backslash (which would name a key
// further down) and within the registry's key name length.
bool IsCommunityName(const std::string& name);

// The communities and their destinations, of any length. The key is read as it is, or created
// when it is missing (which needs an administrator); false when neither works.
bool ReadTrapConfiguration(TrapConfiguration& configuration);

// Replaces the stored configuration by CONFIGURATION, each community's destinations as values
// named 0, 1, 2, ... in order. A community whose name cannot be a key is left out. 0, or the
// error that kept everything as it was (ERROR_ACCESS_DENIED for an ordinary user).
LONG WriteTrapConfiguration(const TrapConfiguration& configuration);

// The rewrite in its steps, for whoever needs to see each: nothing is stored before Commit. Where
// the system has no registry transactions (before Windows Vista) the old configuration is deleted
// and the new one written step by step instead.
class CTrapConfigurationRewrite {
public:
    CTrapConfigurationRewrite();
    ~CTrapConfigurationRewrite();
    CTrapConfigurationRewrite(const CTrapConfigurationRewrite&) = delete;
    CTrapConfigurationRewrite& operator=(const CTrapConfigurationRewrite&) = delete;

    // Starts the transaction with the old configuration removed and an empty key in its place.
    LONG Begin();
    // Adds one community with its destinations; one whose key cannot be made (or whose name
    // cannot be a key) is left out, and the answer is still 0.
    LONG AddCommunity(const TrapCommunity& community);
    LONG Commit();
    // Whether the system has the registry transaction calls.
    bool Transacted() const;

private:
    struct TransactionCalls;
    LONG BeginPlain();

    std::unique_ptr<TransactionCalls> m_calls;
    HMODULE m_transactionLibrary = nullptr;
    HANDLE m_transaction = nullptr;
    HKEY m_traps = nullptr;
};
