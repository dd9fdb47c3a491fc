/*
 * Checks a caption too long for its bar against a named screenshot, and the size an icon static
 * takes from its icon. Each test makes its machine before its first window and destroys that
 * window at the end.
 */
#include <gtest/gtest.h>

#include "platform/base/codepage.h"
#include "platform/include/dialogs.h"
#include "platform/include/resources.h"
#include "platform/user32/remote/window_render.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

const HINSTANCE kProgram = reinterpret_cast<HINSTANCE>(0x00400000);

// True for WM_INITDIALOG lets the dialog manager set the first focus; false for the rest leaves
// them to the default dialog handling.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

TEST(WindowRulesPictures, ALongCaptionEndsWithDotsBeforeTheCloseBox) {
    nrvtest::TestMachine machine;
    std::string title =
        nrv::Utf8ToCp1252("Demo - Alerta de Falha Prevista do Disco Rígido SMART IDE 1");
    HWND window = CreateWindowEx(0, WC_DIALOG, title.c_str(),
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                 20, 20, 260, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    auto image = nrv::RenderWindow(window, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "long_caption"));
    DestroyWindow(window);
}

TEST(WindowRulesPictures, AnIconStaticTakesTheIconsSize) {
    nrvtest::TestMachine machine;
    // Template 201's icon static is 18 x 20 dialog units: 27 x 32 pixels.
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(201), nullptr, PlainProc, 0);
    ASSERT_TRUE(dialog);
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, 11), &r);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);
    // An icon given later resizes it too.
    HWND icon = GetDlgItem(dialog, 11);
    // The static is first shrunk to 10 by 10, so that the 32 checked below comes from STM_SETICON
    // and not from the size it had before.
    SetWindowPos(icon, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
    SendMessage(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_HAND)), 0);
    GetWindowRect(icon, &r);
    EXPECT_EQ(r.right - r.left, 32);
    DestroyWindow(dialog);
}

}  // namespace
