#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/include/dialogs.h"
#include "platform/include/nrv/clock_driver.h"
#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"

namespace {

const HINSTANCE kProgram = reinterpret_cast<HINSTANCE>(0x00400000);
std::vector<int> g_commands;

// A modeless dialog that only records the buttons it hears.
INT_PTR CALLBACK DestinationProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        g_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

class WindowCommands : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, DestinationProc, 0);
        ASSERT_TRUE(dialog);
        ShowWindow(dialog, SW_SHOW);
    }
    void TearDown() override {
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
    // Runs an nrvmachine command while this thread's loop answers the dialog, as its program's
    // would: messages go through IsDialogMessage.
    int Run(const std::vector<std::string>& args, std::string& out) {
        return nrvtest::RunToolWhilePumping(machine.Root(), args, out, [&](MSG& msg) {
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        });
    }
    nrvtest::TestMachine machine;
    HWND dialog = nullptr;
};

TEST_F(WindowCommands, TheTreeShowsEveryControlWithItsIdTextAndRectangle) {
    std::string out;
    ASSERT_EQ(Run({"windows", "--tree", "--json"}, out), 0) << out;
    auto line = nlohmann::json::parse(out.substr(0, out.find('\n')));
    ASSERT_TRUE(line["answered"].get<bool>());
    const auto& window = line["window"];
    EXPECT_EQ(window["class"], "#32770");
    EXPECT_EQ(window["text"], "Destino");
    ASSERT_EQ(window["children"].size(), 4u);
    const auto& edit = window["children"][1];
    EXPECT_EQ(edit["class"], "Edit");
    EXPECT_EQ(edit["id"], 1700);
    EXPECT_TRUE(edit["focused"].get<bool>());
    EXPECT_EQ(window["children"][0]["text"], "Destino de Interrupção:");
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &r);
    EXPECT_EQ(window["children"][2]["rect"],
              nlohmann::json::array({r.left, r.top, r.right, r.bottom}));
    ASSERT_EQ(Run({"windows", "--tree"}, out), 0) << out;
    EXPECT_NE(out.find("  0x"), std::string::npos) << out;
    EXPECT_NE(out.find("class \"Button\" id 1 text \"OK\""), std::string::npos) << out;
}

// A title is the program's to choose: shown, it cannot end its quotes nor forge a line.
TEST_F(WindowCommands, TitlesAndClassNamesAreShownWithTheirControlCharactersEscaped) {
    const std::string forged = "x\" visible\n0x00010002 pid 1 thread 1 class \"a\x1b[2J";
    ASSERT_TRUE(SetWindowText(dialog, forged.c_str()));
    for (const auto& args : {std::vector<std::string>{"windows"}, {"windows", "--tree"}}) {
        std::string out;
        ASSERT_EQ(Run(args, out), 0) << out;
        EXPECT_NE(out.find("\"x\\\" visible\\n0x00010002 pid 1 thread 1 class \\\"a\\x1B[2J\""),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("\n0x00010002"), std::string::npos) << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    }
}

TEST_F(WindowCommands, TypeClickKeyAndCloseArriveAsAPersonsInputWould) {
    std::string out;
    ASSERT_EQ(Run({"type", "Destino", "1700", "10.1.2.3"}, out), 0) << out;
    char text[32];
    GetDlgItemText(dialog, 1700, text, sizeof text);
    EXPECT_STREQ(text, "10.1.2.3");
    // Enter in the edit control presses the default button.
    ASSERT_EQ(Run({"key", "Destino", "enter"}, out), 0) << out;
    EXPECT_EQ(g_commands, std::vector<int>{IDOK});
    ASSERT_EQ(Run({"click", "Destino", "2"}, out), 0) << out;
    EXPECT_EQ(g_commands, (std::vector<int>{IDOK, IDCANCEL}));
    // The click left the focus on the cancel button: Enter presses it.
    ASSERT_EQ(Run({"key", "Destino", "enter"}, out), 0) << out;
    EXPECT_EQ(g_commands.back(), IDCANCEL);
    g_commands.clear();
    ASSERT_EQ(Run({"close", "Destino"}, out), 0) << out;
    EXPECT_EQ(g_commands, std::vector<int>{IDCANCEL});
    EXPECT_NE(Run({"click", "Destino", "4242"}, out), 0);
    EXPECT_NE(out.find("no control 4242"), std::string::npos) << out;
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    EXPECT_NE(Run({"click", "Destino", "1"}, out), 0);
    EXPECT_NE(out.find("disabled"), std::string::npos) << out;
}

TEST_F(WindowCommands, ADisabledWindowAndItsControlsTakeNoInputAndSayWhichWindowDoes) {
    // A modal window it owns is open: the dialog manager disabled it meanwhile.
    HWND box = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), dialog, DestinationProc, 0);
    ASSERT_TRUE(box);
    SetWindowText(box, "Imprimir");
    ShowWindow(box, SW_SHOW);
    EnableWindow(dialog, FALSE);
    std::string out;
    for (const std::vector<std::string>& input : {std::vector<std::string>{"click", "Destino", "1"},
                                                  {"type", "Destino", "1700", "x"},
                                                  {"key", "Destino", "enter"},
                                                  {"close", "Destino"}}) {
        EXPECT_NE(Run(input, out), 0) << input[0];
        EXPECT_NE(out.find("window \"Destino\" is disabled: \"Imprimir\", a window it owns, "
                           "takes the input"),
                  std::string::npos)
            << out;
    }
    EXPECT_TRUE(g_commands.empty());
    char text[32];
    GetDlgItemText(dialog, 1700, text, sizeof text);
    EXPECT_STREQ(text, "");
    ASSERT_EQ(Run({"windows"}, out), 0) << out;
    EXPECT_NE(out.find("title \"Destino\" visible disabled"), std::string::npos) << out;
    EXPECT_NE(out.find("title \"Imprimir\" visible owner 0x"), std::string::npos) << out;
    // The window it owns takes the input, and once it is gone the owner does again.
    ASSERT_EQ(Run({"click", "Imprimir", "2"}, out), 0) << out;
    DestroyWindow(box);
    EnableWindow(dialog, TRUE);
    ASSERT_EQ(Run({"click", "Destino", "1"}, out), 0) << out;
    EXPECT_EQ(g_commands, (std::vector<int>{IDCANCEL, IDOK}));
}

}  // namespace

namespace {

INT_PTR CALLBACK ClosingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(dialog);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(WindowCommands, AClickThatClosesTheWindowStillReturnsWhenHandled) {
    DestroyWindow(dialog);
    dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, ClosingProc, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    std::string out;
    ASSERT_EQ(Run({"click", "Destino", "2"}, out), 0) << out;
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace

namespace {

TEST_F(WindowCommands, AClickAimsAtALineOrAPointAndShiftTabGoesBack) {
    DestroyWindow(dialog);
    dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(201), nullptr, DestinationProc, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    HWND list = GetDlgItem(dialog, 13);
    for (const char* line : {"Temperatura", "Disco", "Monitor"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    std::string out;
    ASSERT_EQ(Run({"click", "Controles", "13", "--index", "2"}, out), 0) << out;
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    ASSERT_EQ(Run({"click", "Controles", "13", "--at", "5,1"}, out), 0) << out;
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    ASSERT_EQ(Run({"click", "Controles", "13", "--index", "1", "--at", "5,1", "--double"}, out), 0)
        << out;
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_NE(Run({"click", "Controles", "13", "--index", "9"}, out), 0);
    EXPECT_NE(out.find("has no item 9"), std::string::npos) << out;
    EXPECT_NE(Run({"click", "Controles", "10", "--index", "0"}, out), 0);
    EXPECT_NE(out.find("no numbered items"), std::string::npos) << out;
    // A point outside the control, a key no keyboard has, a picture under another kind's name.
    EXPECT_NE(Run({"click", "Controles", "13", "--at", "9999,9999"}, out), 0);
    EXPECT_NE(out.find("the point 9999,9999 lies outside control 13"), std::string::npos) << out;
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Run({"key", "Controles", "99999"}, out), 2);
    EXPECT_NE(out.find("virtual-key number 1 to 254"), std::string::npos) << out;
    EXPECT_EQ(Run({"screenshot", "Controles", (machine.Root() / "d.jpg").string()}, out), 2);
    EXPECT_FALSE(std::filesystem::exists(machine.Root() / "d.jpg"));
    // The list has the focus; Shift+Tab goes to the stop before it, Tab comes back.
    EXPECT_EQ(GetFocus(), list);
    ASSERT_EQ(Run({"key", "Controles", "shift+tab"}, out), 0) << out;
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
    ASSERT_EQ(Run({"key", "Controles", "tab"}, out), 0) << out;
    EXPECT_EQ(GetFocus(), list);
}

}  // namespace
