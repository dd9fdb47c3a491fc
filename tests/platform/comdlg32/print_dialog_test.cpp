// The machine's print dialog: shown as the era's dialog with the machine's printer, the print
// range and the copies, waiting for OK or Cancelar; it answers the caller's PRINTDLG with what
// was chosen and, with PD_RETURNDC, a context for the chosen printer with those settings.
#include <gtest/gtest.h>

#include "platform/base/codepage.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/print_dialog.h"
#include "platform/include/printing.h"
#include "platform/include/wingdi.h"
#include "platform/machine/print_spool.h"
#include "tests/support/scripted_clicks.h"
#include "tests/support/test_machine.h"

namespace {

// Runs PrintDlg with scripted clicks in place of a user, and checks both what the dialog shows and
// what it writes back into the caller's PRINTDLG. PrintDlg returns only once the dialog is
// answered, so the steps are queued in ScriptedClicks before the call, and Done tells afterwards
// how many were carried out. Look reads the controls while the dialog is still up. SettingsOf and
// Release deal with the global memory blocks that PrintDlg leaves to its caller. Request zeroes
// everything but the size and the flags, so no earlier printer settings are passed in.
PRINTDLG Request(DWORD flags) {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = flags;
    return pd;
}

// What the dialog shows while it is up, seen by the step that answers it.
struct Seen {
    std::string printer, status, where;
    int selected = -1;
    // These defaults are the opposite of what the test expects, so a Look that never ran cannot
    // pass for a correct dialog.
    bool toFileShown = true, pagesEnabled = true, selectionEnabled = true, collate = false;
    UINT copies = 0;
};

std::string ItemText(HWND dialog, int id) {
    char text[128] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

Seen Look(HWND dialog) {
    Seen seen;
    char line[64] = {};
    // CB_GETLBTEXT is given no buffer size, so the printer's name and its terminator must fit in
    // the 64 bytes of line.
    SendDlgItemMessage(dialog, kPrintDialogPrinterName, CB_GETLBTEXT, 0,
                       reinterpret_cast<LPARAM>(line));
    seen.printer = line;
    seen.selected =
        static_cast<int>(SendDlgItemMessage(dialog, kPrintDialogPrinterName, CB_GETCURSEL, 0, 0));
    // The status contains accented letters in Windows-1252, while the test compares it with a
    // UTF-8 literal.
    seen.status = nrv::Cp1252ToUtf8(ItemText(dialog, kPrintDialogStatus));
    seen.where = ItemText(dialog, kPrintDialogWhere);
    seen.toFileShown = IsWindowVisible(GetDlgItem(dialog, kPrintDialogToFile)) != FALSE;
    seen.pagesEnabled = IsWindowEnabled(GetDlgItem(dialog, kPrintDialogPages)) != FALSE;
    seen.selectionEnabled = IsWindowEnabled(GetDlgItem(dialog, kPrintDialogSelection)) != FALSE;
    seen.copies = GetDlgItemInt(dialog, kPrintDialogCopies, nullptr, FALSE);
    seen.collate = IsDlgButtonChecked(dialog, kPrintDialogCollate) == BST_CHECKED;
    return seen;
}

DEVMODE SettingsOf(const PRINTDLG& pd) {
    DEVMODE dm{};
    // GlobalSize may report more than was asked for, hence "at least". EXPECT is used because the
    // ASSERT macros work only in functions that return void.
    EXPECT_GE(GlobalSize(pd.hDevMode), sizeof dm);
    if (auto* at = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode))) {
        // Copied while the block is locked, so the caller can go on using the settings after the
        // unlock and even after Release.
        dm = *at;
        GlobalUnlock(pd.hDevMode);
    }
    return dm;
}

// The context exists only when PD_RETURNDC was asked for, so it is checked before it is deleted.
void Release(PRINTDLG& pd) {
    if (pd.hDC) DeleteDC(static_cast<HDC>(pd.hDC));
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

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
    // Starting a document shows that the handle is a working printer context; the abort then drops
    // the document before any page is drawn.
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
    // PrintDlg returns FALSE for a cancel and for a failure alike. An extended error of 0 is what
    // marks the cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, nullptr);
}

TEST(PrintDialog, AMachineWithoutAPrinterShowsNoDialog) {
    nrvtest::TestMachine machine({"--no-printer"});
    // No clicks are scripted here, because no dialog may come up to be answered.
    PRINTDLG pd = Request(PD_RETURNDC);
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
    // PD_RETURNDEFAULT asks for the default printer's settings without a dialog, and must fail
    // with the same error.
    PRINTDLG defaults = Request(PD_RETURNDEFAULT);
    EXPECT_FALSE(PrintDlg(&defaults));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
}

TEST(PrintDialog, ItShowsTheMachinesPrinterAndWhatTheCallerAllows) {
    nrvtest::TestMachine machine;
    Seen seen;
    nrvtest::ScriptedClicks::Step ok("Imprimir", IDOK);
    // The lambda writes to seen by reference, so seen is declared before the script and outlives
    // it.
    ok.look = [&](HWND dialog) { seen = Look(dialog); };
    nrvtest::ScriptedClicks person({ok});
    PRINTDLG pd = Request(PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE);
    // Without PD_USEDEVMODECOPIES the copies travel in nCopies and the collating in PD_COLLATE,
    // both on the way in and on the way back.
    pd.nCopies = 3;
    pd.Flags |= PD_COLLATE;
    EXPECT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.hDC, nullptr);  // not asked for
    EXPECT_EQ(seen.printer, "Impressora");
    EXPECT_EQ(seen.selected, 0);
    EXPECT_EQ(seen.status, "Impressora padrão; Pronta");
    EXPECT_EQ(seen.where, "LPT1:");
    EXPECT_FALSE(seen.toFileShown);
    EXPECT_FALSE(seen.pagesEnabled);
    EXPECT_FALSE(seen.selectionEnabled);
    EXPECT_EQ(seen.copies, 3u);
    EXPECT_TRUE(seen.collate);
    EXPECT_EQ(pd.nCopies, 3);  // the caller makes them
    EXPECT_TRUE(pd.Flags & PD_COLLATE);
    // The printer's names: driver, device and port.
    ASSERT_TRUE(pd.hDevNames);
    auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
    ASSERT_TRUE(names);
    // The offsets in DEVNAMES count characters from the start of the structure, which are single
    // bytes in this ANSI form, so they are added to a char pointer.
    const char* base = reinterpret_cast<const char*>(names);
    EXPECT_STREQ(base + names->wDriverOffset, "WINSPOOL");
    EXPECT_STREQ(base + names->wDeviceOffset, "Impressora");
    EXPECT_STREQ(base + names->wOutputOffset, "LPT1:");
    GlobalUnlock(pd.hDevNames);
    Release(pd);
}

TEST(PrintDialog, PagesAndCopiesComeBackAndANumberOutOfRangeKeepsTheDialogOpen) {
    nrvtest::TestMachine machine;
    // A step names the dialog, the control to click and, optionally, a field to fill before the
    // click. The range starts as 1 to 5; To becomes 9, then From becomes 2 and OK is refused for 2
    // to 9. The last step sets To to 4, and OK accepts 2 to 4.
    nrvtest::ScriptedClicks person({{"Imprimir", kPrintDialogPages},
                                    {"Imprimir", kPrintDialogFrom, kPrintDialogTo, "9"},
                                    // 2 to 9 goes past the last page, 5: the dialog stays
                                    {"Imprimir", IDOK, kPrintDialogFrom, "2"},
                                    {"Imprimir", IDOK, kPrintDialogTo, "4"}});
    PRINTDLG pd = Request(PD_USEDEVMODECOPIES);
    pd.nMinPage = 1;
    pd.nMaxPage = 5;
    pd.nFromPage = 1;
    pd.nToPage = 5;
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(person.Done(), 4u);
    // The caller did not set this flag; it comes back because the Pages choice was clicked.
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 4);
    auto boxes = nrv::RecordedNotices();
    // Exactly one box: the refused range is reported once and the accepted one not at all.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(nrv::Cp1252ToUtf8(boxes[0].text), "Os números de página devem estar entre 1 e 5.");
    Release(pd);
}

// With PD_USEDEVMODECOPIES the printer makes the copies: one page printed comes out twice, and
// the sheet follows the properties chosen.
TEST(PrintDialog, ThePrinterMakesTheCopiesOnTheSheetItsPropertiesChose) {
    nrvtest::TestMachine machine;
    // The landscape choice is confirmed with the properties dialog's own OK before the print
    // dialog is answered.
    nrvtest::ScriptedClicks person({{"Imprimir", kPrintDialogProperties},
                                    {"Propriedades de Impressora", kPrinterPropertiesLandscape},
                                    {"Propriedades de Impressora", IDOK},
                                    {"Imprimir", IDOK, kPrintDialogCopies, "2"}});
    PRINTDLG pd = Request(PD_RETURNDC | PD_USEDEVMODECOPIES | PD_NOPAGENUMS);
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(person.Done(), 4u);
    // The count of 2 goes into dmCopies and nCopies stays 1. A caller that also repeats its output
    // nCopies times thus gets 2 copies; a 2 in both places would give 4.
    EXPECT_EQ(pd.nCopies, 1);
    DEVMODE dm = SettingsOf(pd);
    EXPECT_EQ(dm.dmCopies, 2);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    HDC printer = static_cast<HDC>(pd.hDC);
    ASSERT_TRUE(printer);
    // Landscape swaps the sides of the 2480 x 3508 sheet.
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), 3508);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALHEIGHT), 2480);
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "copias";
    ASSERT_GT(StartDoc(printer, &doc), 0);
    StartPage(printer);
    TextOut(printer, 0, 0, "Uma folha", 9);
    EndPage(printer);
    ASSERT_GT(EndDoc(printer), 0);
    auto jobs = nrv::ReadPrintJobs(0, 10);
    ASSERT_EQ(jobs.size(), 1u);
    // One page drawn, times two copies, is counted as 2 pages within a single job.
    EXPECT_EQ(jobs[0].pages, 2);
    Release(pd);
}

}  // namespace
