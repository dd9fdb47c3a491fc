#include "peers/snmp/trap_sender.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <sys/select.h>

#include <algorithm>
#include <mutex>

namespace snmpagent {
namespace {

constexpr long kInformTimeoutMicros = 1000000;
constexpr int kInformRetries = 1;
// Informs that wait together, each with a socket of its own (select's limit is far above).
constexpr std::size_t kInformBatch = 256;
// How often a wait for informs looks whether it is to stop.
constexpr long kStopLookMicros = 100000;

const oid kSysUpTime[] = {1, 3, 6, 1, 2, 1, 1, 3, 0};
const oid kSnmpTrapOid[] = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};

std::vector<oid> Oids(const std::vector<std::uint32_t>& ids) {
    return {ids.begin(), ids.end()};
}

// The library reads no configuration files of the host and loads no MIBs: what is sent is
// only what the trap says.
void PrepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
        SOCK_STARTUP;
    });
}

void AddVariables(netsnmp_pdu* pdu, const Trap& trap) {
    for (const auto& v : trap.variables) {
        auto name = Oids(v.name);
        if (v.isText) {
            snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OCTET_STR, v.text.data(),
                                  v.text.size());
        } else {
            u_long gauge = v.gauge;
            snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_GAUGE, &gauge, sizeof gauge);
        }
    }
}

netsnmp_pdu* V1Pdu(const Trap& trap) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_TRAP);
    auto enterprise = Oids(trap.enterprise);
    pdu->enterprise = snmp_duplicate_objid(enterprise.data(), enterprise.size());
    pdu->enterprise_length = enterprise.size();
    pdu->trap_type = trap.generic;
    pdu->specific_type = trap.specific;
    pdu->time = trap.timeStamp;
    AddVariables(pdu, trap);
    return pdu;
}

// An SNMPv1 trap as SNMPv2 writes it: its identifier is the enterprise, 0, the specific code.
netsnmp_pdu* V2Pdu(const Trap& trap, int command) {
    netsnmp_pdu* pdu = snmp_pdu_create(command);
    u_long ticks = trap.timeStamp;
    snmp_pdu_add_variable(pdu, kSysUpTime, OID_LENGTH(kSysUpTime), ASN_TIMETICKS, &ticks,
                          sizeof ticks);
    auto id = Oids(trap.enterprise);
    id.push_back(0);
    id.push_back(static_cast<oid>(trap.specific));
    snmp_pdu_add_variable(pdu, kSnmpTrapOid, OID_LENGTH(kSnmpTrapOid), ASN_OBJECT_ID, id.data(),
                          id.size() * sizeof(oid));
    AddVariables(pdu, trap);
    return pdu;
}

// A host name or IPv4 address, and nothing else: net-snmp reads the peer as a transport
// description, so a destination must not be able to name another transport or port.
bool IsHostName(const std::string& host) {
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

namespace {

// A destination whose host was looked up: the address its traps go to (empty: none).
struct Addressed {
    const TrapDestination* to;
    std::string address;
};

// The destinations with their hosts' addresses, looked up together; a destination that is no
// host name gets none, and the resolution is told of each host that was not found in time.
std::vector<Addressed> Address(const std::vector<const TrapDestination*>& destinations,
                               const HostResolution& resolution) {
    std::vector<std::string> hosts;
    for (const auto* to : destinations)
        if (IsHostName(to->host)) hosts.push_back(to->host);
    ResolvedHosts resolved = ResolveHosts(resolution.lookup, hosts, resolution.limit);
    if (resolution.late)
        for (const auto& host : resolved.late) resolution.late(host);
    std::vector<Addressed> out;
    std::size_t next = 0;
    for (const auto* to : destinations)
        out.push_back({to, IsHostName(to->host) ? resolved.addresses[next++] : std::string()});
    return out;
}

// A session to one destination's address (net-snmp looks up no name); null when there is no
// address or the session cannot be opened.
void* OpenSession(const Addressed& to, std::uint16_t port, TrapVersion version) {
    if (to.address.empty()) return nullptr;
    PrepareLibrary();
    netsnmp_session settings;
    snmp_sess_init(&settings);
    std::string peer = "udp:" + to.address + ":" + std::to_string(port);
    settings.peername = peer.data();
    settings.version = version == TrapVersion::V1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
    std::string community = to.to->community;
    settings.community = reinterpret_cast<u_char*>(community.data());
    settings.community_len = community.size();
    settings.timeout = kInformTimeoutMicros;
    settings.retries = kInformRetries;
    return snmp_sess_open(&settings);
}

// One inform on its way: its session, and the receiver's answer once it came (or the wait and
// its retry ended).
struct Inform {
    void* session = nullptr;
    bool done = false;
    bool answered = false;
};

int OnInformAnswer(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
    auto* inform = static_cast<Inform*>(magic);
    inform->done = true;
    inform->answered = operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu &&
                       pdu->errstat == SNMP_ERR_NOERROR;
    return 1;
}

// Sends the inform to a batch of destinations at once and waits for all of them together,
// looking at `stop` at least every kStopLookMicros.
int SendInforms(const Trap& trap, const std::vector<Addressed>& batch, std::uint16_t port,
                const std::atomic<bool>& stop) {
    std::vector<Inform> informs(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        informs[i].session = OpenSession(batch[i], port, TrapVersion::Inform);
        netsnmp_pdu* pdu = V2Pdu(trap, SNMP_MSG_INFORM);
        if (!informs[i].session ||
            !snmp_sess_async_send(informs[i].session, pdu, OnInformAnswer, &informs[i])) {
            snmp_free_pdu(pdu);
            informs[i].done = true;
        }
    }
    auto waiting = [&] {
        return std::any_of(informs.begin(), informs.end(), [](const Inform& i) { return !i.done; });
    };
    while (waiting() && !stop) {
        int fds = 0, block = 0;
        fd_set readable;
        FD_ZERO(&readable);
        timeval timeout{0, kStopLookMicros};
        for (const auto& inform : informs)
            if (!inform.done)
                snmp_sess_select_info(inform.session, &fds, &readable, &timeout, &block);
        if (timeout.tv_sec > 0 || timeout.tv_usec > kStopLookMicros) timeout = {0, kStopLookMicros};
        const int ready = select(fds, &readable, nullptr, nullptr, &timeout);
        for (auto& inform : informs) {
            if (inform.done) continue;
            if (ready > 0) snmp_sess_read(inform.session, &readable);
            if (!inform.done) snmp_sess_timeout(inform.session);
        }
    }
    int answered = 0;
    for (auto& inform : informs) {
        answered += inform.answered;
        if (inform.session) snmp_sess_close(inform.session);  // drops what is still awaited
    }
    return answered;
}

bool SendUnanswered(const Trap& trap, const Addressed& to, std::uint16_t port,
                    TrapVersion version) {
    void* session = OpenSession(to, port, version);
    if (!session) return false;
    netsnmp_pdu* pdu = version == TrapVersion::V1 ? V1Pdu(trap) : V2Pdu(trap, SNMP_MSG_TRAP2);
    const bool sent = snmp_sess_send(session, pdu) != 0;
    if (!sent) snmp_free_pdu(pdu);
    snmp_sess_close(session);
    return sent;
}

}  // namespace

int SendTrapToAll(const Trap& trap, const std::vector<TrapDestination>& destinations,
                  std::uint16_t port, TrapVersion version, const std::atomic<bool>& stop,
                  const HostResolution& resolution) {
    int sent = 0;
    std::vector<const TrapDestination*> batch;
    for (std::size_t i = 0; i < destinations.size() && !stop; ++i) {
        batch.push_back(&destinations[i]);
        if (batch.size() < kInformBatch && i + 1 < destinations.size()) continue;
        const std::vector<Addressed> addressed = Address(batch, resolution);
        batch.clear();
        if (version == TrapVersion::Inform) {
            sent += SendInforms(trap, addressed, port, stop);
            continue;
        }
        for (const auto& to : addressed) {
            if (stop) break;
            sent += SendUnanswered(trap, to, port, version);
        }
    }
    return sent;
}

bool SendTrap(const Trap& trap, const TrapDestination& to, std::uint16_t port, TrapVersion version,
              const HostResolution& resolution) {
    static const std::atomic<bool> never{false};
    return SendTrapToAll(trap, {to}, port, version, never, resolution) == 1;
}

bool ParseTrapVersion(const std::string& text, TrapVersion& version) {
    if (text == "v1")
        version = TrapVersion::V1;
    else if (text == "v2c")
        version = TrapVersion::V2c;
    else if (text == "inform")
        version = TrapVersion::Inform;
    else
        return false;
    return true;
}

}  // namespace snmpagent
