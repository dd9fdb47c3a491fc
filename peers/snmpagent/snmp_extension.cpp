// NRVAGENT.DLL: the SNMP agent extension. The agent's notices and test traps are recorded in the
// machine (`nrvmachine notices` shows them) and wake the SNMP agent, whose copy of this library
// hands each over as a trap (SnmpExtensionInit, SnmpExtensionTrap).
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "peers/notices_store/notice_recorder.h"
#include "peers/snmpagent/trap_queue.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/machine_dll.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/include/wintypes.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1033, 1252]],
  "StringFileInfo": {"040904E4": {
    "CompanyName": "Norvel", "FileDescription": "Norvel SNMP agent extension",
    "FileVersion": "3.20", "InternalName": "NRVAGENT", "OriginalFilename": "NRVAGENT.DLL",
    "ProductName": "Norvel SNMP agent", "ProductVersion": "3.20"}}})");

namespace {

constexpr const char* kModuleName = "NRVAGENT.DLL";
// The alert whose SNMP value is the address of its summary text (memory configuration changed).
constexpr DWORD kMemoryConfigurationChanged = 12;
// Texts are read up to their terminating zero but never beyond this many bytes, so a text
// without one costs a cut record, not a read through the caller's memory.
constexpr std::size_t kMaxTextBytes = 4096;

std::optional<std::string_view> TextAt(LPCSTR text) {
    if (!text) return std::nullopt;
    std::size_t length = 0;
    while (length < kMaxTextBytes && text[length] != '\0') ++length;
    return std::string_view(text, length);
}

}  // namespace

// The alert notice: the AlertType and its SNMP value. The value travels in a pointer-sized
// word because for code 12 it is the address of the summary text.
NRV_DLL_EXPORT BOOL WINAPI SnmpExtensionNotify(DWORD alertType, DWORD_PTR snmpValue) {
    std::optional<std::string_view> text;
    if (alertType == kMemoryConfigurationChanged)
        text = TextAt(reinterpret_cast<LPCSTR>(snmpValue));
    if (!nrvpeer::RecordNotice(kModuleName, nrvpeer::NoticeChannel::Snmp, alertType, snmpValue,
                               text))
        return FALSE;
    nrvagent::SignalTrapPending();
    return TRUE;
}

// The test trap of the settings console: the address of a zero-terminated text; the caller
// removes the argument.
NRV_DLL_EXPORT BOOL NrvGenericTrap(LPCSTR text) {
    if (!nrvpeer::RecordNotice(kModuleName, nrvpeer::NoticeChannel::SnmpTest, 0, 0, TextAt(text)))
        return FALSE;
    nrvagent::SignalTrapPending();
    return TRUE;
}

namespace {

// What SnmpExtensionTrap hands over, kept until its next call.
struct HandedTrap {
    std::array<UINT, nrvagent::kAlertTrapsOid.size()> enterprise;
    std::array<UINT, nrvagent::kAlertValueOid.size()> valueName;
    std::array<UINT, nrvagent::kAlertTextOid.size()> textName;
    std::string text;
    snmpext::SnmpVarBind variables[2];
};

nrvagent::TrapQueue g_queue;
HandedTrap g_handed;
DWORD g_uptimeReference = 0;

template <std::size_t N>
snmpext::AsnObjectIdentifier Oid(std::array<UINT, N>& ids) {
    return {static_cast<UINT>(N), ids.data()};
}

}  // namespace

// Each load starts as a library just mapped, with no queue started and no trap handed; the last
// FreeLibrary closes the queue's event.
NRV_DLL_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_PROCESS_DETACH) {
        g_queue.Stop();
        g_handed = {};
        g_uptimeReference = 0;
    }
    return TRUE;
}

// The SNMP agent takes the extension up: the traps it hands over are those noticed from now on.
NRV_DLL_EXPORT BOOL WINAPI SnmpExtensionInit(DWORD uptimeReference, HANDLE* trapEvent,
                                             snmpext::AsnObjectIdentifier* supportedRegion) {
    if (!trapEvent) return FALSE;
    g_uptimeReference = uptimeReference;
    *trapEvent = g_queue.Start();
    if (supportedRegion) {
        g_handed.enterprise = nrvagent::kAlertTrapsOid;
        *supportedRegion = Oid(g_handed.enterprise);
    }
    return *trapEvent ? TRUE : FALSE;
}

// The next trap: enterprise-specific, the alert type as its code, the value and the text.
NRV_DLL_EXPORT BOOL WINAPI SnmpExtensionTrap(snmpext::AsnObjectIdentifier* enterprise,
                                             LONG* genericTrap, LONG* specificTrap,
                                             DWORD* timeStamp,
                                             snmpext::SnmpVarBindList* variables) {
    if (!enterprise || !genericTrap || !specificTrap || !timeStamp || !variables) return FALSE;
    nrvagent::AlertTrap trap;
    if (!g_queue.Next(trap)) return FALSE;
    HandedTrap& h = g_handed;
    h.enterprise = nrvagent::kAlertTrapsOid;
    h.valueName = nrvagent::kAlertValueOid;
    h.textName = nrvagent::kAlertTextOid;
    h.text = trap.text;
    h.variables[0].name = Oid(h.valueName);
    h.variables[0].value.asnType = snmpext::kAsnGauge32;
    h.variables[0].value.asnValue.unsigned32 = trap.value;
    h.variables[1].name = Oid(h.textName);
    h.variables[1].value.asnType = snmpext::kAsnOctetString;
    h.variables[1].value.asnValue.string = {reinterpret_cast<BYTE*>(h.text.data()),
                                            static_cast<UINT>(h.text.size()), FALSE};
    *enterprise = Oid(h.enterprise);
    *genericTrap = snmpext::kEnterpriseSpecificTrap;
    *specificTrap = trap.specific;
    // Hundredths of a second since the agent's reference, as sysUpTime counts.
    *timeStamp = (GetTickCount() - g_uptimeReference) / 10;
    variables->list = h.variables;
    variables->len = 2;
    return TRUE;
}
