// The progress bar: a range, a position and a step, shown as the era's row of blocks.
#include <algorithm>

#include "platform/include/commctrl.h"
#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/system_classes.h"

namespace nrv {
namespace {

constexpr int kLowIndex = kControlExtra;
constexpr int kHighIndex = kControlExtra + 8;
constexpr int kPosIndex = kControlExtra + 16;
constexpr int kStepIndex = kControlExtra + 24;

LONG_PTR Value(HWND hwnd, int index) {
    return GetWindowLongPtr(hwnd, index);
}

LRESULT SetPosition(HWND hwnd, LONG_PTR pos) {
    LONG_PTR clamped = std::clamp(pos, Value(hwnd, kLowIndex),
                                  std::max(Value(hwnd, kLowIndex), Value(hwnd, kHighIndex)));
    LONG_PTR old = SetWindowLongPtr(hwnd, kPosIndex, clamped);
    if (old != clamped) InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

void PaintProgress(HWND hwnd) {
    ControlPaint paint(hwnd);
    HDC dc = paint.dc();
    RECT r = ClientRectOf(hwnd);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    LONG_PTR low = Value(hwnd, kLowIndex), high = Value(hwnd, kHighIndex),
             pos = Value(hwnd, kPosIndex);
    if (high <= low) return;
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    int width = inner.right - inner.left;
    int filled = static_cast<int>((pos - low) * width / (high - low));
    HBRUSH bar = GetSysColorBrush(COLOR_HIGHLIGHT);
    if (WindowStyle(hwnd) & PBS_SMOOTH) {
        RECT done{inner.left, inner.top, inner.left + filled, inner.bottom};
        FillRect(dc, &done, bar);
        return;
    }
    // Blocks two thirds of the bar's height wide, two pixels apart.
    int block = std::max(2, (inner.bottom - inner.top) * 2 / 3);
    for (int x = 0; x < filled; x += block + 2) {
        RECT piece{inner.left + x, inner.top, std::min<LONG>(inner.left + x + block, inner.right),
                   inner.bottom};
        FillRect(dc, &piece, bar);
    }
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            SetWindowLongPtr(hwnd, kHighIndex, 100);
            SetWindowLongPtr(hwnd, kStepIndex, 10);
            return 0;
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            LRESULT old = MAKELONG(Value(hwnd, kLowIndex), Value(hwnd, kHighIndex));
            LONG_PTR low = message == PBM_SETRANGE
                               ? LOWORD(lParam)
                               : static_cast<LONG_PTR>(static_cast<int>(wParam));
            LONG_PTR high = message == PBM_SETRANGE
                                ? HIWORD(lParam)
                                : static_cast<LONG_PTR>(static_cast<int>(lParam));
            SetWindowLongPtr(hwnd, kLowIndex, low);
            SetWindowLongPtr(hwnd, kHighIndex, high);
            SetPosition(hwnd, Value(hwnd, kPosIndex));
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case PBM_GETRANGE: {
            if (lParam)
                *reinterpret_cast<PBRANGE*>(lParam) =
                    PBRANGE{static_cast<int>(Value(hwnd, kLowIndex)),
                            static_cast<int>(Value(hwnd, kHighIndex))};
            return wParam ? Value(hwnd, kLowIndex) : Value(hwnd, kHighIndex);
        }
        case PBM_SETPOS:
            return SetPosition(hwnd, static_cast<int>(wParam));
        case PBM_DELTAPOS:
            return SetPosition(hwnd, Value(hwnd, kPosIndex) + static_cast<int>(wParam));
        case PBM_GETPOS:
            return Value(hwnd, kPosIndex);
        case PBM_SETSTEP:
            return SetWindowLongPtr(hwnd, kStepIndex, static_cast<int>(wParam));
        case PBM_STEPIT: {
            // Stepping past the end starts again from the bottom, as the control does.
            LONG_PTR next = Value(hwnd, kPosIndex) + Value(hwnd, kStepIndex);
            if (next > Value(hwnd, kHighIndex))
                next = Value(hwnd, kLowIndex) + (next - Value(hwnd, kHighIndex));
            return SetPosition(hwnd, next);
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintProgress(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterProgress() {
    RegisterControlClass(PROGRESS_CLASS, ProgressProc, 32);
}
const bool kProgressClass = AddSystemClassProvider(RegisterProgress);

}  // namespace
}  // namespace nrv

void InitCommonControls() {
    nrv::EnsureSystemClasses();
}
