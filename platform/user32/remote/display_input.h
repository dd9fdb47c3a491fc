// A person's mouse and keyboard at a display of the machine. The display posts each event to the
// top-level window it happened over (the pointer) or to the foreground window (the keys); the
// owning thread turns it into the messages Windows' input system makes: the window under the
// point found down to its deepest shown child, client coordinates, double clicks by the machine's
// double-click time, activation, the focus, the wheel to the focus, and characters of the
// person's keyboard layout for TranslateMessage.
#pragma once

#include "platform/include/user_messages.h"
#include "platform/include/wintypes.h"

// The window system's own messages for a display's input (never given to window procedures).
#define WM_NRV_POINTER 0x0394  // wParam: kind and flags (below), lParam: the screen point
#define WM_NRV_KEY 0x0395      // wParam: the key (below)

namespace nrv {

enum class PointerKind : WORD { Move, Down, Up, Wheel };
enum class PointerButton : WORD { Left, Right, Middle };

struct PointerEvent {
    PointerKind kind = PointerKind::Move;
    PointerButton button = PointerButton::Left;
    WORD keys = 0;      // MK_SHIFT, MK_CONTROL and the buttons held
    short notches = 0;  // the wheel: positive away from the person
    POINT at{};         // on the machine's screen
};

struct KeyEvent {
    UINT key = 0;  // a virtual-key code
    bool down = true;
    unsigned char character = 0;  // what the layout makes of it (Windows-1252), 0 for none
};

// The display's side: false when the window's program is gone.
bool PostPointer(HWND topLevel, const PointerEvent& event);
bool PostKey(HWND topLevel, const KeyEvent& event);

// The owning thread's side, for WM_NRV_POINTER and WM_NRV_KEY.
LRESULT HandleDisplayInput(HWND topLevel, UINT message, WPARAM wParam, LPARAM lParam);

// A key or wheel message of a display is posted to its top-level window and goes to the focus
// the thread has when it takes the message out, as a click just before it may move the focus:
// the queue's taking calls this.
void ResolveFocusedInput(MSG& msg);

// A key message that carries its layout's character: TranslateMessage makes WM_CHAR of it.
bool CarriesCharacter(LPARAM keyLParam, unsigned char& character);

}  // namespace nrv
