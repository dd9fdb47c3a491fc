#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <string>

#include "peers/snmp/snmp_agent.h"
#include "peers/snmpagent/snmp_extension_api.h"
#include "platform/include/event_log.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/include/sync_objects.h"
#include "platform/include/threads.h"

namespace snmpagent {

// One extension agent that offers traps, and the thread that forwards them.
struct TrapForwarder::Extension {
    snmpext::SnmpExtensionTrapProc next = nullptr;
    HANDLE trapEvent = nullptr;
    HANDLE thread = nullptr;
    std::atomic<bool> stopping{false};
    const std::vector<TrapDestination>* destinations = nullptr;
    bool silentNameServer = false;
    TrapSettings settings;
};

namespace {

constexpr DWORD kEventHostLate = 0x800003EA;  // 1002, a warning

// A destination whose host was not looked up in time gets no trap, and the system log says so.
void NoteLateHost(const std::string& host) {
    HANDLE log = RegisterEventSource(nullptr, "SNMP");
    if (!log) return;
    const std::string seconds = std::to_string(kHostLookupLimit.count() / 1000);
    LPCSTR strings[] = {host.c_str(), seconds.c_str()};
    ReportEvent(log, EVENTLOG_WARNING_TYPE, 0, kEventHostLate, nullptr, 2, 0, strings, nullptr);
    DeregisterEventSource(log);
}

// The stand-in of a name server that does not answer: a lookup that never ends, on a thread
// nobody waits for past the limit.
class SilentNameServer : public HostLookup {
public:
    std::string AddressOf(const std::string&) override {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
};

std::vector<std::uint32_t> Ids(const snmpext::AsnObjectIdentifier& oid) {
    if (!oid.ids) return {};
    return {oid.ids, oid.ids + oid.idLength};
}

// What the extension handed over, copied before its next call reuses it.
Trap CopyTrap(const snmpext::AsnObjectIdentifier& enterprise, LONG generic, LONG specific,
              DWORD timeStamp, const snmpext::SnmpVarBindList& variables) {
    Trap trap;
    trap.enterprise = Ids(enterprise);
    trap.generic = generic;
    trap.specific = specific;
    trap.timeStamp = timeStamp;
    for (UINT i = 0; variables.list && i < variables.len; ++i) {
        const snmpext::SnmpVarBind& v = variables.list[i];
        TrapVariable out;
        out.name = Ids(v.name);
        if (v.value.asnType == snmpext::kAsnOctetString) {
            out.isText = true;
            const auto& s = v.value.asnValue.string;
            if (s.stream) out.text.assign(reinterpret_cast<const char*>(s.stream), s.length);
        } else {
            out.gauge = v.value.asnValue.unsigned32;
        }
        trap.variables.push_back(std::move(out));
    }
    return trap;
}

// An alert's trap carries its type as the specific code, its value and its text; the test trap
// (100) is no alert.
void Push(AlertPusher& pusher, const Trap& trap) {
    constexpr std::int32_t kTestTrap = 100;
    if (trap.generic != 6 || trap.specific < 0 || trap.specific == kTestTrap) return;
    std::uint32_t value = 0;
    std::string text;
    for (const auto& v : trap.variables) {
        if (v.isText)
            text = v.text;
        else
            value = v.gauge;
    }
    pusher.Offer(static_cast<std::uint32_t>(trap.specific), value, text);
}

DWORD WINAPI Forward(LPVOID parameter) {
    auto* e = static_cast<TrapForwarder::Extension*>(parameter);
    for (;;) {
        WaitForSingleObject(e->trapEvent, INFINITE);
        if (e->stopping) return 0;
        snmpext::AsnObjectIdentifier enterprise{};
        LONG generic = 0, specific = 0;
        DWORD timeStamp = 0;
        snmpext::SnmpVarBindList variables{};
        while (!e->stopping && e->next(&enterprise, &generic, &specific, &timeStamp, &variables)) {
            const Trap trap = CopyTrap(enterprise, generic, specific, timeStamp, variables);
            if (e->settings.pusher) Push(*e->settings.pusher, trap);
            HostResolution resolution;
            if (e->silentNameServer) resolution.lookup = std::make_shared<SilentNameServer>();
            resolution.late = NoteLateHost;
            SendTrapToAll(trap, *e->destinations, e->settings.port, e->settings.version,
                          e->stopping, resolution);
        }
    }
}

}  // namespace

TrapForwarder::TrapForwarder(const AgentStart& start, TrapSettings settings)
    : destinations_(start.trapTargets) {
    for (HMODULE module : start.agentModules) {
        auto init = reinterpret_cast<snmpext::SnmpExtensionInitProc>(
            GetProcAddress(module, "SnmpExtensionInit"));
        auto next = reinterpret_cast<snmpext::SnmpExtensionTrapProc>(
            GetProcAddress(module, "SnmpExtensionTrap"));
        if (!init || !next) continue;
        HANDLE event = nullptr;
        snmpext::AsnObjectIdentifier region{};
        if (!init(GetTickCount(), &event, &region) || !event) continue;
        auto* e = new Extension;
        e->next = next;
        e->trapEvent = event;
        e->destinations = &destinations_;
        e->silentNameServer = ReadStandInOptions().silentNameServer;
        e->settings = settings;
        e->thread = CreateThread(nullptr, 0, Forward, e, 0, nullptr);
        if (!e->thread) {
            delete e;
            continue;
        }
        extensions_.push_back(e);
    }
}

void TrapForwarder::Stop() {
    for (Extension* e : extensions_) {
        e->stopping = true;
        SetEvent(e->trapEvent);
        WaitForSingleObject(e->thread, INFINITE);
        CloseHandle(e->thread);
        delete e;
    }
    extensions_.clear();
}

TrapForwarder::~TrapForwarder() {
    Stop();
}

}  // namespace snmpagent
