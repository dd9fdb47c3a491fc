// The machine's print dialog: shown as a window that lists the machine's printer and waits for
// OK or Cancelar; with PD_RETURNDC it hands back a context for the chosen printer.
#include <gtest/gtest.h>

#include "platform/include/print_dialog.h"
#include "platform/include/printing.h"
#include "platform/include/wingdi.h"
#include "tests/support/scripted_clicks.h"
#include "tests/support/test_machine.h"

namespace {

PRINTDLG Request(DWORD flags) {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = flags;
    return pd;
}

// What the dialog shows while it is up, seen by the step that answers it.
struct Seen {
    std::string printers;
    int selected = -1;
};

TEST(PrintDialog, OkGivesAContextForTheChosenPrinter) {
    nrvtest::TestMachine machine;
    nrvtest::ScriptedClicks person({{"Imprimir", IDOK}});
    PRINTDLG pd = Request(PD_RETURNDC | PD_NOPAGENUMS);
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(person.Done(), 1u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_NE(pd.hDC, nullptr);
    HDC printer = static_cast<HDC>(pd.hDC);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 300);
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "";
    EXPECT_GT(StartDoc(printer, &doc), 0);
    EXPECT_GT(AbortDoc(printer), 0);
    EXPECT_TRUE(DeleteDC(printer));
}

TEST(PrintDialog, CancelarGivesNothing) {
    nrvtest::TestMachine machine;
    nrvtest::ScriptedClicks person({{"Imprimir", IDCANCEL}});
    PRINTDLG pd = Request(PD_RETURNDC);
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(person.Done(), 1u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, nullptr);
}

TEST(PrintDialog, AMachineWithoutAPrinterShowsNoDialog) {
    nrvtest::TestMachine machine({"--no-printer"});
    PRINTDLG pd = Request(PD_RETURNDC);
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
    PRINTDLG defaults = Request(PD_RETURNDEFAULT);
    EXPECT_FALSE(PrintDlg(&defaults));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
}

TEST(PrintDialog, ItListsTheMachinesPrinterChosen) {
    nrvtest::TestMachine machine;
    // Look at the dialog from a step of its own before answering it.
    static Seen seen;
    seen = {};
    WNDCLASS wc{};
    wc.lpszClassName = "NrvPrintDialogLook";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_APP) return DefWindowProc(hwnd, message, wParam, lParam);
        EnumWindows(
            [](HWND w, LPARAM) -> BOOL {
                char title[64] = {};
                GetWindowText(w, title, sizeof title);
                if (std::string(title) != "Imprimir") return TRUE;
                char line[64] = {};
                SendDlgItemMessage(w, kPrintDialogPrinterList, LB_GETTEXT, 0,
                                   reinterpret_cast<LPARAM>(line));
                seen.printers = line;
                seen.selected = static_cast<int>(
                    SendDlgItemMessage(w, kPrintDialogPrinterList, LB_GETCURSEL, 0, 0));
                return FALSE;
            },
            0);
        return 0;
    };
    RegisterClass(&wc);
    HWND look = CreateWindowEx(0, "NrvPrintDialogLook", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               nullptr, nullptr);
    // The person's clicks queue up behind the look.
    nrvtest::ScriptedClicks person({{"Imprimir", IDOK}});
    PostMessage(look, WM_APP, 0, 0);
    PRINTDLG pd = Request(0);
    EXPECT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.hDC, nullptr);  // not asked for
    DestroyWindow(look);
    EXPECT_EQ(seen.printers, "Impressora");
    EXPECT_EQ(seen.selected, 0);
}

}  // namespace
