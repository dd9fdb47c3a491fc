#include <gtest/gtest.h>

#include <string>

#include "platform/base/codepage.h"
#include "platform/include/dialogs.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/message_box_log.h"
#include "platform/user32/controls/message_box_window.h"
#include "platform/user32/remote/window_render.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/scripted_clicks.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::TestWindow;

constexpr const char* kCaption = "Alerta Local";

// A person's key where the box's focus is.
void PressKey(UINT key) {
    PostMessage(GetFocus(), WM_KEYDOWN, key, 1);
    PostMessage(GetFocus(), WM_KEYUP, key, 1);
}

class MessageBoxWindows : public ::testing::Test {
protected:
    // Shows a box that STEP, from inside the box's loop, looks at and answers: with a click on a
    // button, or through its look alone.
    // A box that the step left open is then closed with its first button, so that a failure
    // ends the test instead of leaving it waiting.
    int Show(HWND owner, const std::string& text, UINT type, nrvtest::ScriptedClicks::Step step) {
        nrvtest::ScriptedClicks person(
            {std::move(step), {kCaption, nrv::MessageBoxButtons(type).front().id}});
        testing::internal::CaptureStderr();
        int answer = MessageBox(owner, nrv::Utf8ToCp1252(text).c_str(), kCaption, type);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(person.Done(), 1u);
        return answer;
    }
    nrvtest::TestMachine machine{{"--message-boxes", "wait"}};
};

TEST_F(MessageBoxWindows, EachButtonSetIsLaidOutAsWindows95DidAndAnsweredByAPerson) {
    struct Case {
        UINT type;
        const char* picture;
        int click;  // the button a person clicks, or 0 for the keys they press
        std::vector<UINT> keys;
        int expected;
    };
    const std::string text = "A configuração da interrupção foi alterada.";
    const Case cases[] = {
        {MB_OK | MB_ICONASTERISK, "messagebox_ok", 0, {VK_ESCAPE}, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, "messagebox_okcancel", 0, {VK_ESCAPE}, IDCANCEL},
        // Escape does nothing without a cancel button; Enter takes the default, the second.
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         "messagebox_yesno",
         0,
         {VK_ESCAPE, VK_RETURN},
         IDNO},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, "messagebox_yesnocancel", IDNO, {}, IDNO},
        {MB_RETRYCANCEL | MB_ICONHAND, "messagebox_retrycancel", 0, {VK_RETURN}, IDRETRY},
        // The letter after a button's & mark presses it.
        {MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_DEFBUTTON3,
         "messagebox_abortretryignore",
         0,
         {VK_ESCAPE, 'A'},
         IDABORT},
    };
    TestWindow owner("Alerta", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        bool ownerEnabled = true;
        int focused = 0;
        nrvtest::ScriptedClicks::Step step(kCaption, c.click);
        step.look = [&](HWND box) {
            char cls[16] = {};
            GetClassName(box, cls, sizeof cls);
            EXPECT_STREQ(cls, "#32770");
            ownerEnabled = IsWindowEnabled(owner.hwnd()) != FALSE;
            focused = GetDlgCtrlID(GetFocus());
            auto image = nrv::RenderWindow(box, true);
            ASSERT_TRUE(image);
            EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, c.picture));
            for (UINT key : c.keys) PressKey(key);
        };
        EXPECT_EQ(Show(owner.hwnd(), text, c.type, step), c.expected);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_EQ(focused, nrv::DefaultMessageBoxButton(c.type));
        EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
        EXPECT_EQ(GetForegroundWindow(), owner.hwnd());
    }
    // The machine's record has every box, with the person's answers.
    auto boxes = nrv::ReadMessageBoxes();
    ASSERT_EQ(boxes.size(), std::size(cases));
    EXPECT_EQ(boxes[3].answer, IDNO);
    EXPECT_EQ(boxes[3].answeredBy, "display");
    EXPECT_EQ(boxes[3].caption, "Alerta Local");
    EXPECT_EQ(boxes[3].type, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

TEST_F(MessageBoxWindows, ALongTextWrapsAtFiveEighthsOfTheScreenAndATopMostBoxIsInFront) {
    TestWindow other("Outra", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(other.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    std::string text =
        "A Placa PC do soquete 1 atingiu a temperatura crítica e será desligada para "
        "proteger o sistema. Salve o seu trabalho e remova a placa assim que ela esfriar; "
        "se o problema persistir, entre em contato com o suporte técnico.";
    nrvtest::ScriptedClicks::Step step(kCaption, IDOK);
    step.look = [&](HWND box) {
        RECT r{};
        GetWindowRect(box, &r);
        EXPECT_LE(r.right - r.left, 800 * 5 / 8 + 100);
        EXPECT_GT(r.bottom - r.top, 100);  // several lines
        // Centred on the screen, in front of a top-most window.
        EXPECT_NEAR(r.left + r.right, 800, 1);
        EXPECT_EQ(nrv::desktop::TopLevelWindows().front().hwnd, box);
        auto image = nrv::RenderWindow(box, true);
        ASSERT_TRUE(image);
        EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "messagebox_long_text"));
    };
    EXPECT_EQ(Show(nullptr, text, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST, step), IDOK);
}

TEST(MessageBoxAnswered, AMachineThatAnswersShowsTheBoxAndTakesItsDefaultAtOnce) {
    nrvtest::TestMachine machine;
    TestWindow owner("Alerta", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(owner.hwnd(), "Salvar?", "Config", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Config: Salvar?\n");
    auto boxes = nrv::ReadMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[0].answeredBy, "default");
    EXPECT_TRUE(boxes[0].window);  // it was a window of the desktop
    EXPECT_FALSE(IsWindow(boxes[0].window));
    EXPECT_EQ(GetForegroundWindow(), owner.hwnd());
}

}  // namespace

namespace {

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// The box takes the keyboard while it is up; once it goes, the focus is back on the control of
// its owner that had it, whether the box waited or was answered at once.
TEST(MessageBoxFocus, ComesBackToTheOwnersControlThatHadIt) {
    for (const char* mode : {"wait", "answer"}) {
        SCOPED_TRACE(mode);
        nrvtest::TestMachine machine({"--message-boxes", mode});
        HWND owner = CreateDialogParam(reinterpret_cast<HINSTANCE>(0x00400000),
                                       MAKEINTRESOURCE(200), nullptr, PlainProc, 0);
        ASSERT_TRUE(owner);
        ShowWindow(owner, SW_SHOW);
        HWND cancel = GetDlgItem(owner, IDCANCEL);
        SetFocus(cancel);
        nrvtest::ScriptedClicks::Step step(kCaption, IDOK);
        step.look = [&](HWND box) { EXPECT_EQ(GetParent(GetFocus()), box); };
        nrvtest::ScriptedClicks person({step});
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBox(owner, "Salvar?", kCaption, MB_OK), IDOK);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(GetFocus(), cancel);
        EXPECT_EQ(GetForegroundWindow(), owner);
        DestroyWindow(owner);
    }
}

}  // namespace
