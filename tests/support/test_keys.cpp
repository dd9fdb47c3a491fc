// Gives the display tests' keyboard a key for each Latin-1 letter of the text they are about to
// type that it lacks, on a spare key code, for the rest of the X server's life. xdotool would
// otherwise map a spare key only for the keystroke and map it back at once, and a display that
// reads the key after that finds nothing on it. Usage: nrvtestkeys TEXT (UTF-8).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The Latin-1 characters of UTF-8 TEXT (their key symbols are their code points).
std::vector<KeySym> Latin1Symbols(const std::string& text) {
    std::vector<KeySym> symbols;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto lead = static_cast<unsigned char>(text[i]);
        if ((lead == 0xC2 || lead == 0xC3) && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[++i]);
            symbols.push_back(static_cast<KeySym>(((lead & 0x1F) << 6) | (next & 0x3F)));
        }
    }
    return symbols;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nrvtestkeys TEXT\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "test keys: no X display\n");
        return 1;
    }
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(d, &first, &last);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &perCode);
    auto spare = [&](int code) {
        for (int i = 0; i < perCode; ++i)
            if (map[(code - first) * perCode + i] != NoSymbol) return false;
        return true;
    };
    int code = last;
    int status = 0;
    for (KeySym symbol : Latin1Symbols(argv[1])) {
        if (XKeysymToKeycode(d, symbol) != 0) continue;
        while (code >= first && !spare(code)) --code;
        if (code < first) {
            std::fprintf(stderr, "test keys: no spare key code left\n");
            status = 1;
            break;
        }
        KeySym lower = 0, upper = 0;
        XConvertCase(symbol, &lower, &upper);
        KeySym both[2] = {lower, upper};
        XChangeKeyboardMapping(d, code, 2, both, 1);
        XSync(d, False);
        map[(code - first) * perCode] = lower;
        --code;
    }
    XFree(map);
    XCloseDisplay(d);
    return status;
}
