// IMM32.DLL, the input method manager: built in, but loaded into a process only when someone
// loads it, so GetModuleHandle("imm32.dll") finds it only after a LoadLibrary.
#include <atomic>
#include <cstdint>

#include "platform/include/nrv/system_modules.h"
#include "platform/kernel32/builtin_modules.h"

namespace nrv {
namespace {

constexpr std::int64_t kNone = -1;
std::atomic<std::int64_t> g_imeDisabledFor{kNone};

BOOL WINAPI ImmDisableIme(DWORD idThread) {
    g_imeDisabledFor = idThread;
    return TRUE;
}

const BuiltinModuleRegistrar kImm32("IMM32.DLL", false);
const BuiltinExportRegistrar kImmDisableIme("IMM32.DLL", "ImmDisableIme", &ImmDisableIme);

}  // namespace

std::optional<DWORD> ImeDisabledThreadId() {
    const std::int64_t id = g_imeDisabledFor;
    if (id == kNone) return std::nullopt;
    return static_cast<DWORD>(id);
}

}  // namespace nrv
