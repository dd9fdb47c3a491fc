#include "platform/drivers/x11/x11_keys.h"

#include <X11/keysym.h>

#include "platform/base/codepage.h"

namespace nrv::x11 {
namespace {

struct KeyName {
    unsigned long sym;
    unsigned vk;
};

// Keys without a character of their own, and the punctuation keys by their US place.
constexpr KeyName kKeys[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},          {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},  {XK_Shift_L, 0x10},      {XK_Shift_R, 0x10},      {XK_Control_L, 0x11},
    {XK_Control_R, 0x11}, {XK_Alt_L, 0x12},        {XK_Alt_R, 0x12},        {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14}, {XK_Escape, 0x1B},       {XK_space, 0x20},        {XK_Page_Up, 0x21},
    {XK_Page_Down, 0x22}, {XK_End, 0x23},          {XK_Home, 0x24},         {XK_Left, 0x25},
    {XK_Up, 0x26},        {XK_Right, 0x27},        {XK_Down, 0x28},         {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},    {XK_Super_L, 0x5B},      {XK_Super_R, 0x5C},      {XK_Menu, 0x5D},
    {XK_semicolon, 0xBA}, {XK_equal, 0xBB},        {XK_comma, 0xBC},        {XK_minus, 0xBD},
    {XK_period, 0xBE},    {XK_slash, 0xBF},        {XK_grave, 0xC0},        {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC}, {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE},
};

// A key symbol's Unicode character (Latin-1 symbols are their own, others carry it or have
// one of their own); 0 for none.
unsigned long UnicodeOf(unsigned long sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return sym;
    if ((sym & 0xFF000000u) == 0x01000000u) return sym & 0x00FFFFFFu;
    switch (sym) {
        case XK_BackSpace:
            return 0x08;
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return 0x09;
        case XK_Return:
        case XK_KP_Enter:
            return 0x0D;
        case XK_Escape:
            return 0x1B;
        case XK_EuroSign:
            return 0x20AC;
        default:
            return 0;
    }
}

}  // namespace

unsigned VirtualKeyOf(unsigned long sym) {
    if (sym >= XK_a && sym <= XK_z) return static_cast<unsigned>(sym - XK_a + 'A');
    if (sym >= XK_A && sym <= XK_Z) return static_cast<unsigned>(sym);
    if (sym >= XK_0 && sym <= XK_9) return static_cast<unsigned>(sym);
    if (sym >= XK_F1 && sym <= XK_F12) return static_cast<unsigned>(0x70 + (sym - XK_F1));
    for (const KeyName& k : kKeys)
        if (k.sym == sym) return k.vk;
    // A letter of another layout (ç, ñ...): one of the keys Windows leaves to the layout.
    return UnicodeOf(sym) >= 0xA0 ? 0xDF : 0;
}

unsigned char CharacterOf(unsigned long sym) {
    unsigned long code = UnicodeOf(sym);
    // A character the page lacks: the layout's key makes none there.
    int byte = code == 0 ? -1 : Cp1252ByteOf(static_cast<std::uint32_t>(code));
    return byte < 0 ? 0 : static_cast<unsigned char>(byte);
}

}  // namespace nrv::x11
