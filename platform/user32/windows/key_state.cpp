/*
 * Keeps one down bit per key for each thread, set and cleared by NoteKeyMessage and read by
 * GetKeyState.
 */
#include "platform/user32/windows/key_state.h"

#include <bitset>

#include "platform/include/dialogs.h"

namespace nrv {
namespace {

thread_local std::bitset<256> t_down;

}  // namespace

void NoteKeyMessage(const MSG& msg) {
    bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if ((down || up) && msg.wParam < t_down.size()) t_down[msg.wParam] = down;
}

}  // namespace nrv

SHORT GetKeyState(int nVirtKey) {
    if (nVirtKey < 0 || nVirtKey >= static_cast<int>(nrv::t_down.size())) return 0;
    // Only the high bit is reported, so the result is negative while the key is down.
    return nrv::t_down[static_cast<std::size_t>(nVirtKey)] ? static_cast<SHORT>(0x8000) : 0;
}
