#include "peers/snmp/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace snmpagent {
namespace {

class SystemLookup : public HostLookup {
public:
    std::string AddressOf(const std::string& host) override {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        const bool written = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
        freeaddrinfo(found);
        return written ? text : "";
    }
};

std::atomic<int> g_underWay{0};

// The lookups of one call, shared with their threads, which may outlive the call.
struct Lookups {
    std::mutex lock;
    std::condition_variable ended;
    std::vector<std::string> addresses;  // under lock, by unique host
    std::vector<bool> done;              // under lock
};

bool IsAddress(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

// Starts the lookup of unique host `i` on a thread of its own; false when none may be started.
bool Start(const std::shared_ptr<HostLookup>& lookup, const std::shared_ptr<Lookups>& lookups,
           std::size_t i, const std::string& host) {
    if (g_underWay.fetch_add(1) >= kMaxLookupsUnderWay) {
        --g_underWay;
        return false;
    }
    try {
        std::thread([lookup, lookups, i, host] {
            std::string address = lookup->AddressOf(host);
            {
                std::lock_guard hold(lookups->lock);
                lookups->addresses[i] = std::move(address);
                lookups->done[i] = true;
            }
            lookups->ended.notify_all();
            --g_underWay;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        --g_underWay;
        return false;
    }
}

}  // namespace

std::shared_ptr<HostLookup> SystemHostLookup() {
    static const auto system = std::make_shared<SystemLookup>();
    return system;
}

ResolvedHosts ResolveHosts(const std::shared_ptr<HostLookup>& lookup,
                           const std::vector<std::string>& hosts, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::map<std::string, std::size_t> index;  // unique host names to look up, in order
    std::vector<std::string> unique;
    for (const auto& host : hosts)
        if (!IsAddress(host) && index.emplace(host, unique.size()).second) unique.push_back(host);
    auto lookups = std::make_shared<Lookups>();
    lookups->addresses.resize(unique.size());
    lookups->done.assign(unique.size(), false);
    std::vector<bool> started(unique.size(), false);
    for (std::size_t i = 0; i < unique.size(); ++i)
        started[i] = Start(lookup, lookups, i, unique[i]);

    ResolvedHosts out;
    std::unique_lock hold(lookups->lock);
    lookups->ended.wait_until(hold, deadline, [&] {
        for (std::size_t i = 0; i < unique.size(); ++i)
            if (started[i] && !lookups->done[i]) return false;
        return true;
    });
    for (std::size_t i = 0; i < unique.size(); ++i)
        if (!lookups->done[i]) out.late.push_back(unique[i]);
    for (const auto& host : hosts)
        out.addresses.push_back(IsAddress(host) ? host : lookups->addresses[index.at(host)]);
    return out;
}

}  // namespace snmpagent
