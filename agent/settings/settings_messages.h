// The private messages of the settings console, with their fixed numbers.
#pragma once

#include "platform/include/wintypes.h"

// A page to its sheet (SendMessage to the page's parent) when it becomes active: wParam nonzero
// enables the sheet's test button; lParam hides it (0) or shows it captioned "Demo" (1) or
// "Teste" (2).
inline constexpr UINT WM_SET_TEST_BUTTON = 7009;
inline constexpr LPARAM kTestButtonHidden = 0;
inline constexpr LPARAM kTestButtonDemo = 1;
inline constexpr LPARAM kTestButtonTest = 2;

// The kind the settings sheet reports in WM_POPUP_CLOSED when it closes.
inline constexpr DWORD kSettingsSheetKind = 20;
