// The person's keys as Windows names them: X key symbols to virtual-key codes, and the
// character a key makes in the person's layout to Windows-1252.
#pragma once

namespace nrv::x11 {

// The virtual-key code of the key whose unshifted symbol is SYM (0 for a key Windows has none for).
unsigned VirtualKeyOf(unsigned long sym);
// The Windows-1252 character of the symbol the layout gave (0 for none or one outside the page).
unsigned char CharacterOf(unsigned long sym);

}  // namespace nrv::x11
