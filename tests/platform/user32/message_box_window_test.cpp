#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/codepage.h"
#include "platform/include/dialogs.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/message_box_log.h"
#include "platform/user32/remote/window_render.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::TestWindow;

// What the test does while a box is open: it runs from the box's own modal loop.
std::function<void(HWND box)> g_whileOpen;

LRESULT CALLBACK DriverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        g_whileOpen(GetForegroundWindow());
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A person's click on a button of the box, and a key where its focus is.
void ClickButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    ASSERT_TRUE(button) << id;
    PostMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}
void PressKey(UINT key) {
    PostMessage(GetFocus(), WM_KEYDOWN, key, 1);
    PostMessage(GetFocus(), WM_KEYUP, key, 1);
}

class MessageBoxWindows : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = DriverProc;
        wc.lpszClassName = "NrvBoxDriver";
        RegisterClass(&wc);
        driver = CreateWindowEx(0, "NrvBoxDriver", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_TRUE(driver);
    }
    void TearDown() override { DestroyWindow(driver); }
    // Shows a box; WHILE_OPEN runs inside it once it is up.
    int Show(HWND owner, const std::string& text, UINT type, std::function<void(HWND)> whileOpen) {
        g_whileOpen = std::move(whileOpen);
        PostMessage(driver, WM_APP, 0, 0);
        testing::internal::CaptureStderr();
        int answer = MessageBox(owner, nrv::Utf8ToCp1252(text).c_str(), "Alerta Local", type);
        testing::internal::GetCapturedStderr();
        return answer;
    }
    nrvtest::TestMachine machine{{"--message-boxes", "wait"}};
    HWND driver = nullptr;
};

TEST_F(MessageBoxWindows, EachButtonSetIsLaidOutAsWindows95DidAndAnsweredByAPerson) {
    struct Case {
        UINT type;
        const char* picture;
        std::function<void(HWND)> answer;
        int expected;
    };
    const std::string text = "A configuração da interrupção foi alterada.";
    const Case cases[] = {
        {MB_OK | MB_ICONASTERISK, "messagebox_ok", [](HWND) { PressKey(VK_ESCAPE); }, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, "messagebox_okcancel", [](HWND) { PressKey(VK_ESCAPE); },
         IDCANCEL},
        // Escape does nothing without a cancel button; Enter takes the default, the second.
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "messagebox_yesno",
         [](HWND) {
             PressKey(VK_ESCAPE);
             PressKey(VK_RETURN);
         },
         IDNO},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, "messagebox_yesnocancel",
         [](HWND box) { ClickButton(box, IDNO); }, IDNO},
        {MB_RETRYCANCEL | MB_ICONHAND, "messagebox_retrycancel", [](HWND) { PressKey(VK_RETURN); },
         IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_DEFBUTTON3, "messagebox_abortretryignore",
         [](HWND box) {
             PressKey(VK_ESCAPE);
             ClickButton(box, IDABORT);
         },
         IDABORT},
    };
    TestWindow owner("Alerta", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        bool ownerEnabled = true;
        int focused = 0;
        int answer = Show(owner.hwnd(), text, c.type, [&](HWND box) {
            char cls[16] = {};
            GetClassName(box, cls, sizeof cls);
            EXPECT_STREQ(cls, "#32770");
            ownerEnabled = IsWindowEnabled(owner.hwnd()) != FALSE;
            focused = GetDlgCtrlID(GetFocus());
            auto image = nrv::RenderWindow(box, true);
            ASSERT_TRUE(image);
            EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, c.picture));
            c.answer(box);
        });
        EXPECT_EQ(answer, c.expected);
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
    int answer = Show(nullptr, text, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST, [&](HWND box) {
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
        ClickButton(box, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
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
