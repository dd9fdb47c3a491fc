#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <fstream>

#include "agent/app/about_dialog.h"
#include "agent/app/process_values.h"
#include "agent/res/string_table.h"
#include "framework/core/win_app.h"
#include "platform/base/case_fold.h"
#include "platform/include/resources.h"
#include "platform/machine/paths.h"
#include "platform/user32/remote/window_render.h"
#include "platform/user32/windows/resource_script.h"
#include "platform/user32/windows/window_table.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

// The program's resource text, which this test carries as the program does.
extern "C" const char nrv_resources[];

namespace {

const HINSTANCE kProgram = reinterpret_cast<HINSTANCE>(0x00400000);

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

class DialogTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        // The property pages are children: they open inside a window of their own here.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "NrvTemplateHost";
        RegisterClass(&wc);
        host = CreateWindowEx(0, "NrvTemplateHost", "host", WS_POPUP, 0, 0, 600, 500, nullptr,
                              nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
    }
    void TearDown() override { DestroyWindow(host); }
    nrvtest::TestMachine machine;
    HWND host = nullptr;
};

// Every template of the program, its controls at the pixels their dialog units give with the
// 6 x 13 base units of 8-point MS Sans Serif, and its picture.
TEST_F(DialogTemplates, EveryTemplateOpensWithItsControlsWhereItsDialogUnitsPutThem) {
    const auto resources = nlohmann::json::parse(nrv_resources);
    std::vector<std::string> opened;
    for (const auto& [key, ignored] : resources["dialogs"].items()) {
        SCOPED_TRACE("template " + key);
        auto t = nrv::DialogFromResources(resources, key);
        ASSERT_TRUE(t);
        HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(std::stoi(key)),
                                        (t->style & WS_CHILD) ? host : nullptr, PlainDialogProc, 0);
        ASSERT_TRUE(dialog);
        opened.push_back(key);
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, MulDiv(t->cx, 6, 4));
        EXPECT_EQ(client.bottom, MulDiv(t->cy, 13, 8));
        // Controls of one id (-1) are told apart by their order, the template's.
        std::vector<HWND> children = nrv::ChildWindows(dialog);
        ASSERT_EQ(children.size(), t->controls.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const nrv::ControlTemplate& c = t->controls[i];
            HWND control = children[i];
            SCOPED_TRACE("control " + std::to_string(c.id) + " " + c.className);
            EXPECT_EQ(GetDlgCtrlID(control), c.id);
            RECT r{};
            GetWindowRect(control, &r);
            POINT at{r.left, r.top};
            ScreenToClient(dialog, &at);
            EXPECT_EQ(at.x, MulDiv(c.x, 6, 4));
            EXPECT_EQ(at.y, MulDiv(c.y, 13, 8));
            // An icon takes its own size, 32 x 32, whatever the template says.
            bool icon =
                nrv::NamesEqualNoCase(c.className, "STATIC") && (c.style & SS_TYPEMASK) == SS_ICON;
            // The size is rounded on its own, as the position is.
            EXPECT_EQ(r.right - r.left, icon ? 32 : MulDiv(c.cx, 6, 4));
            EXPECT_EQ(r.bottom - r.top, icon ? 32 : MulDiv(c.cy, 13, 8));
            char text[128];
            GetWindowText(control, text, sizeof text);
            EXPECT_EQ(std::string(text), c.text);
        }
        ShowWindow(dialog, SW_SHOWNA);
        auto image = nrv::RenderWindow(dialog, true);
        ASSERT_TRUE(image);
        EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "template_" + key));
        DestroyWindow(dialog);
    }
    EXPECT_EQ(opened,
              (std::vector<std::string>{"100", "101", "103", "104", "105", "106", "107", "108"}));
}

TEST_F(DialogTemplates, TheImagesAreThereByIdentifier) {
    for (int icon : {128, 130, 131, 132})
        EXPECT_TRUE(LoadIcon(kProgram, MAKEINTRESOURCE(icon))) << icon;
    for (LPCSTR bitmap : std::vector<LPCSTR>{"NORVELU", MAKEINTRESOURCE(140)}) {
        HBITMAP loaded = LoadBitmap(kProgram, bitmap);
        ASSERT_TRUE(loaded);
        BITMAP bm{};
        GetObject(loaded, sizeof bm, &bm);
        EXPECT_GT(bm.bmWidth, 0);
        DeleteObject(loaded);
    }
    EXPECT_FALSE(LoadIcon(kProgram, MAKEINTRESOURCE(129)));
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        g_osVersion.dwPlatformId = VER_PLATFORM_WIN32_NT;
        // The agent's program file, last written on 14 March 1998 at 10:30 UTC.
        ASSERT_EQ(nrv::ResolveWindowsPath("C:\\WINNT\\SYSTEM32\\NRVALERT.EXE", program),
                  ERROR_SUCCESS);
        // The installed program may be a link into the build's payload: put a file of its own
        // there.
        std::filesystem::remove(program);
        std::ofstream(program) << "program";
        struct tm when {};
        when.tm_year = 98;
        when.tm_mon = 2;
        when.tm_mday = 14;
        when.tm_hour = 10;
        when.tm_min = 30;
        struct timeval times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
        ASSERT_EQ(utimes(program.c_str(), times), 0);
    }
    nrvtest::TestMachine machine;
    nrvtest::FakeHardwareInterface hardware;
    std::filesystem::path program;
};

TEST_F(AboutBox, TheVersionLineTellsTheLibrarysVersionAndTheProgramsDate) {
    hardware.AnswerVersion(0, 0x40024);
    EXPECT_EQ(AboutVersionText(), LoadAppString(IDS_VERSION_PAGE) + "  4.36,  3-14-1998");
    hardware.AnswerVersion(5, 0);
    EXPECT_EQ(AboutVersionText(), LoadAppString(IDS_VERSION_PAGE) + "  3-14-1998");
    std::filesystem::remove(program);
    EXPECT_EQ(AboutVersionText(), LoadAppString(IDS_VERSION_PAGE));
}

// The about box as the about command shows it, closed with its OK button; its picture is taken
// as the button is clicked, when it is on the screen.
class ClosingAboutBox : public CAboutAlertDlg {
public:
    BOOL OnInitDialog() override {
        BOOL focus = CAboutAlertDlg::OnInitDialog();
        HWND ok = ::GetDlgItem(m_hWnd, IDOK);
        ::PostMessage(ok, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        ::PostMessage(ok, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        return focus;
    }
    void OnOK() override {
        visible = ::IsWindowVisible(m_hWnd) != FALSE;
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        picture = nrv::RenderWindow(m_hWnd, true);
        CAboutAlertDlg::OnOK();
    }
    std::unique_ptr<nrv::ImageSurface> picture;
    bool visible = false;
    POINT centre{};
};

TEST_F(AboutBox, TheAboutBoxShowsTheVersionLineAndClosesWithOk) {
    hardware.AnswerVersion(0, 0x40024);
    ClosingAboutBox about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_TRUE(about.visible);
    // The framework centres a dialog that did not place itself.
    EXPECT_EQ(about.centre.x, 400);
    EXPECT_NEAR(about.centre.y, 300, 1);
    ASSERT_TRUE(about.picture);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*about.picture, "about_box"));
}

}  // namespace
