#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/include/commctrl.h"
#include "platform/include/dialogs.h"
#include "platform/include/resources.h"
#include "platform/include/threads.h"
#include "platform/user32/remote/window_render.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

const HINSTANCE kProgram = reinterpret_cast<HINSTANCE>(0x00400000);

// What a dialog procedure of the tests does on WM_INITDIALOG, and what it heard.
struct Script {
    std::function<void(HWND)> init;
    std::vector<int> commands;
    std::vector<std::pair<int, int>> notifications;  // control, code
};
Script* g_script = nullptr;

INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        if (g_script && g_script->init) g_script->init(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (g_script) {
            g_script->commands.push_back(LOWORD(wParam));
            g_script->notifications.emplace_back(LOWORD(wParam), HIWORD(wParam));
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { g_script = &script; }
    void TearDown() override { g_script = nullptr; }
    INT_PTR Run(int templateId) {
        return DialogBoxParam(kProgram, MAKEINTRESOURCE(templateId), nullptr, TestDialogProc, 0);
    }
    nrvtest::TestMachine machine;
    Script script;
};

void PostClick(HWND control) {
    PostMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

void PostKey(HWND window, UINT key) {
    PostMessage(window, WM_KEYDOWN, key, 1);
    PostMessage(window, WM_KEYUP, key, 1);
}

TEST_F(Dialogs, ControlsLieAtThePixelsTheirDialogUnitsGiveWithTheFontsBaseUnits) {
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, TestDialogProc, 0);
    HWND controls = CreateDialogParam(kProgram, MAKEINTRESOURCE(201), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dialog && controls);
    RECT client{};
    GetClientRect(dialog, &client);
    // 8-point MS Sans Serif: base units 6 x 13, so x * 6 / 4 and y * 13 / 8.
    EXPECT_EQ(client.right, 186 * 6 / 4);
    EXPECT_EQ(client.bottom, MulDiv(70, 13, 8));
    // A control's position and its size are each rounded, as Windows' dialog manager does: the
    // check box 10 units high at 7 down is 16 pixels high at 11, not down to 28 (17 * 13 / 8).
    struct Case {
        HWND in;
        int id;
        RECT pixels;  // left, top, width, height
    } cases[] = {
        {dialog, 1700, {11, 31, 258, 23}},      // 7, 19, 172, 14 units
        {dialog, IDOK, {59, 78, 75, 23}},       // 39, 48, 50, 14
        {dialog, IDCANCEL, {143, 78, 75, 23}},  // 95, 48, 50, 14
        {controls, 10, {11, 11, 150, 16}},      // 7, 7, 100, 10
        {controls, 13, {11, 104, 135, 65}},     // 7, 64, 90, 40
    };
    for (const auto& c : cases) {
        HWND control = GetDlgItem(c.in, c.id);
        ASSERT_TRUE(control) << c.id;
        RECT r{};
        GetWindowRect(control, &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(c.in, &topLeft);
        EXPECT_EQ((std::vector<LONG>{topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top}),
                  (std::vector<LONG>{c.pixels.left, c.pixels.top, c.pixels.right, c.pixels.bottom}))
            << c.id;
    }
    // MapDialogRect maps each corner.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, 6);
    EXPECT_EQ(units.bottom, 13);
    RECT corners{1, 1, 2, 2};
    MapDialogRect(dialog, &corners);
    EXPECT_EQ((std::vector<LONG>{corners.left, corners.top, corners.right, corners.bottom}),
              (std::vector<LONG>{2, 2, 3, 3}));
    DestroyWindow(controls);
    // The edit control of a 3-D dialog has the sunken client edge instead of a border.
    EXPECT_TRUE(GetWindowLongPtr(GetDlgItem(dialog, 1700), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(GetWindowLongPtr(GetDlgItem(dialog, 1700), GWL_STYLE) & WS_BORDER);
    std::string text;
    char buffer[64];
    GetWindowText(GetDlgItem(dialog, -1), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), nrv::Utf8ToCp1252("Destino de Interrupção:"));
    DestroyWindow(dialog);
}

// The style bits Windows adds to what the template and the program ask for (the differential test
// under Wine found them missing).
TEST_F(Dialogs, WindowsAndDialogsCarryTheStylesWindowsAddsToThem) {
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    const auto style = static_cast<DWORD>(GetWindowLongPtr(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtr(dialog, GWL_EXSTYLE));
    EXPECT_EQ(style & (DS_3DLOOK | WS_CLIPSIBLINGS), DS_3DLOOK | WS_CLIPSIBLINGS);
    EXPECT_EQ(exStyle & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE),
              DWORD{WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE});
    // Controls made from a template do not notify their dialog; they do not clip their siblings.
    HWND edit = GetDlgItem(dialog, 1700);
    EXPECT_TRUE(GetWindowLongPtr(edit, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY);
    EXPECT_FALSE(GetWindowLongPtr(edit, GWL_STYLE) & WS_CLIPSIBLINGS);
    DestroyWindow(dialog);

    struct Case {
        DWORD style, exStyle;
        bool edge;
    } cases[] = {
        {WS_POPUP | WS_CAPTION, 0, true},
        {WS_POPUP | WS_THICKFRAME, 0, true},
        {WS_POPUP, WS_EX_DLGMODALFRAME, true},
        {WS_POPUP | WS_CAPTION, WS_EX_STATICEDGE, false},
        {WS_POPUP | WS_BORDER, WS_EX_WINDOWEDGE, false},
    };
    for (const auto& c : cases) {
        HWND w = CreateWindowEx(c.exStyle, "STATIC", "", c.style, 0, 0, 50, 50, nullptr, nullptr,
                                kProgram, nullptr);
        ASSERT_TRUE(w);
        EXPECT_EQ((GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_WINDOWEDGE) != 0, c.edge) << c.style;
        EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_CLIPSIBLINGS) << c.style;
        DestroyWindow(w);
    }
    // The edge follows the style whenever the extended style is set again: a page stripped of
    // its caption loses it.
    HWND page = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, nullptr,
                               nullptr, kProgram, nullptr);
    SetWindowLongPtr(page, GWL_STYLE, WS_CHILD);
    SetWindowLongPtr(page, GWL_EXSTYLE, GetWindowLongPtr(page, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(page, GWL_EXSTYLE)), DWORD{WS_EX_CONTROLPARENT});
    DestroyWindow(page);
}

TEST_F(Dialogs, AClickOnTheDefaultButtonAndEnterBothEndTheDialogWithOk) {
    script.init = [](HWND dialog) { PostClick(GetDlgItem(dialog, IDOK)); };
    EXPECT_EQ(Run(200), IDOK);
    script.init = [](HWND dialog) { PostKey(GetDlgItem(dialog, 1700), VK_RETURN); };
    EXPECT_EQ(Run(200), IDOK);
    // Enter in the edit control goes to the default button, not into the text.
    script.init = [](HWND dialog) {
        PostMessage(GetDlgItem(dialog, 1700), WM_CHAR, 'a', 1);
        PostKey(GetDlgItem(dialog, 1700), VK_RETURN);
    };
    script.commands.clear();
    EXPECT_EQ(Run(200), IDOK);
    script.init = [](HWND dialog) { PostKey(GetDlgItem(dialog, 1700), VK_ESCAPE); };
    EXPECT_EQ(Run(200), IDCANCEL);
    script.init = [](HWND dialog) { PostMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); };
    EXPECT_EQ(Run(200), IDCANCEL);
    script.init = [](HWND dialog) { PostClick(GetDlgItem(dialog, IDCANCEL)); };
    EXPECT_EQ(Run(200), IDCANCEL);
}

TEST_F(Dialogs, TabMovesTheFocusAlongTheTabStopsAndWrapsAround) {
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1700));
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
        EXPECT_TRUE(IsDialogMessage(dialog, &msg));
        order.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(order, (std::vector<int>{IDOK, IDCANCEL, 1700, IDOK}));
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, 1700), TRUE),
              GetDlgItem(dialog, IDCANCEL));
    // Enter on a focused push button presses that button.
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    MSG enter{GetFocus(), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    script.commands.clear();
    IsDialogMessage(dialog, &enter);
    EXPECT_EQ(script.commands, std::vector<int>{IDCANCEL});
    DestroyWindow(dialog);
}

TEST_F(Dialogs, TypedTextAndDialogItemCalls) {
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    HWND edit = GetDlgItem(dialog, 1700);
    for (char c : std::string("10.0.0.x"))
        SendMessage(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
    SendMessage(edit, WM_CHAR, '\b', 1);
    SendMessage(edit, WM_CHAR, '9', 1);
    char text[32];
    EXPECT_EQ(GetDlgItemText(dialog, 1700, text, sizeof text), 8u);
    EXPECT_STREQ(text, "10.0.0.9");
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    SetDlgItemInt(dialog, 1700, 42, FALSE);
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog, 1700, &ok, FALSE), 42u);
    EXPECT_TRUE(ok);
    SetDlgItemText(dialog, 1700, "x1");
    GetDlgItemInt(dialog, 1700, &ok, FALSE);
    EXPECT_FALSE(ok);
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    DestroyWindow(dialog);
}

// An edit tells its parent of every change, typed or set, except that a multi-line edit given
// a whole new text says nothing: its owner set the text and knows.
TEST_F(Dialogs, EditsTellOfChangesButAMultiLineEditNotOfANewText) {
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    HWND single = GetDlgItem(dialog, 1700);
    HWND multi = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 80, 40,
                                dialog, reinterpret_cast<HMENU>(1701), kProgram, nullptr);
    ASSERT_TRUE(multi);
    using Changes = std::vector<std::pair<int, int>>;
    const Changes singleChanged{{1700, EN_CHANGE}}, multiChanged{{1701, EN_CHANGE}};
    auto changes = [&] {
        Changes seen;
        for (const auto& n : script.notifications)
            if (n.second == EN_CHANGE) seen.push_back(n);
        script.notifications.clear();
        return seen;
    };
    SetWindowText(single, "a");
    EXPECT_EQ(changes(), singleChanged);
    SetWindowText(multi, "a\r\nb");
    EXPECT_TRUE(changes().empty());
    SendMessage(multi, WM_CHAR, 'c', 1);
    EXPECT_EQ(changes(), multiChanged);
    SendMessage(multi, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("d"));
    EXPECT_EQ(changes(), multiChanged);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, StandardControlsAnswerTheirMessages) {
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(201), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    // An auto check box toggles on a click and tells its parent.
    script.commands.clear();
    SendDlgItemMessage(dialog, 10, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(script.commands, std::vector<int>{10});
    HWND list = GetDlgItem(dialog, 13);
    for (const char* item : {"Temperatura", "Disco", "Memória"})
        SendMessage(list, LB_ADDSTRING, 0,
                    reinterpret_cast<LPARAM>(nrv::Utf8ToCp1252(item).c_str()));
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    char text[32];
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 11);
    EXPECT_STREQ(text, "Temperatura");
    HWND progress = GetDlgItem(dialog, 14);
    SendMessage(progress, PBM_SETRANGE32, 0, 120);
    SendMessage(progress, PBM_SETPOS, 200, 0);
    EXPECT_EQ(SendMessage(progress, PBM_GETPOS, 0, 0), 120);
    SendMessage(progress, PBM_SETPOS, 60, 0);
    // The icon static loaded the system's stop icon named in its text.
    EXPECT_TRUE(SendDlgItemMessage(dialog, 11, STM_GETICON, 0, 0));
    EXPECT_TRUE(GetWindowLongPtr(GetDlgItem(dialog, 15), GWL_EXSTYLE) & WS_EX_STATICEDGE);
    ShowWindow(dialog, SW_SHOW);
    auto image = nrv::RenderWindow(dialog, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "dialog_controls"));
    DestroyWindow(dialog);
}

TEST_F(Dialogs, MissingTemplatesAndControlClassesFailTheDialog) {
    EXPECT_EQ(Run(999), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(Run(202), -1);
}

}  // namespace

namespace {

// Notifications the tree's dialog heard; a label edit is kept when it is not empty.
std::vector<UINT> g_treeNotes;

INT_PTR CALLBACK TreeDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        g_treeNotes.push_back(nm->code);
        if (nm->code == TVN_ENDLABELEDIT) {
            auto* info = reinterpret_cast<NMTVDISPINFO*>(lParam);
            SetWindowLongPtr(dialog, DWLP_MSGRESULT, info->item.pszText && *info->item.pszText);
            return TRUE;
        }
        return FALSE;
    }
    return message == WM_INITDIALOG;
}

HTREEITEM AddItem(HWND tree, HTREEITEM parent, const char* text, int image) {
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(
        SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}

TEST(TreeView, ItemsExpandSelectAndTakeANewLabel) {
    nrvtest::TestMachine machine;
    g_treeNotes.clear();
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(203), nullptr, TreeDialogProc, 0);
    ASSERT_TRUE(dialog);
    HWND tree = GetDlgItem(dialog, 1301);
    HIMAGELIST images = ImageList_Create(16, 15, ILC_COLOR4 | ILC_MASK, 3, 0);
    EXPECT_EQ(ImageList_AddIcon(images, LoadIcon(nullptr, IDI_APPLICATION)), 0);
    EXPECT_EQ(ImageList_AddIcon(images, LoadIcon(nullptr, IDI_QUESTION)), 1);
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    HTREEITEM community = AddItem(tree, TVI_ROOT, "public", 0);
    HTREEITEM first = AddItem(tree, community, "10.0.0.1", 1);
    HTREEITEM second = AddItem(tree, community, "10.0.0.2", 1);
    AddItem(tree, TVI_ROOT, "private", 0);
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(community)),
              reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(first)),
              reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(SendMessage(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(second)),
              reinterpret_cast<LRESULT>(community));
    // Selecting an item opens its parent and tells the dialog.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(g_treeNotes, std::vector<UINT>{TVN_SELCHANGED});
    // A new label, typed in place and kept with Enter.
    HWND edit = reinterpret_cast<HWND>(
        SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(second)));
    ASSERT_TRUE(edit);
    for (char c : std::string("10.0.0.9"))
        SendMessage(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
    SendMessage(edit, WM_CHAR, VK_RETURN, 1);
    EXPECT_FALSE(IsWindow(edit));
    char text[32];
    TVITEM item{};
    item.mask = TVIF_TEXT;
    item.hItem = second;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "10.0.0.9");
    // An empty label is refused by the dialog: the old one stays.
    edit = reinterpret_cast<HWND>(
        SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(second)));
    SetWindowText(edit, "");
    SendMessage(edit, WM_CHAR, VK_RETURN, 1);
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "10.0.0.9");
    ShowWindow(dialog, SW_SHOW);
    auto image = nrv::RenderWindow(dialog, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "tree_view"));
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(community));
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 1);
    DestroyWindow(dialog);
    ImageList_Destroy(images);
}

}  // namespace

namespace {

TEST_F(Dialogs, AControlPlacedAfterASiblingComesNextInTheTabOrder) {
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    HWND edit = GetDlgItem(dialog, 1700), ok = GetDlgItem(dialog, IDOK),
         cancel = GetDlgItem(dialog, IDCANCEL);
    EXPECT_EQ(GetNextDlgTabItem(dialog, edit, FALSE), ok);
    ASSERT_TRUE(SetWindowPos(cancel, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetNextDlgTabItem(dialog, edit, FALSE), cancel);
    EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), ok);
    EXPECT_EQ(GetNextDlgTabItem(dialog, ok, FALSE), edit);
    EXPECT_EQ(GetNextDlgTabItem(dialog, edit, TRUE), ok);
    // SWP_NOZORDER leaves the order alone.
    ASSERT_TRUE(SetWindowPos(ok, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(GetNextDlgTabItem(dialog, edit, FALSE), cancel);
    DestroyWindow(dialog);
}

// A modal dialog that ends and destroys itself in one handling still ends its loop with its
// result, and its handle is no dialog any more.
HWND g_selfDestroyed = nullptr;
INT_PTR CALLBACK EndsAndDestroysItself(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        g_selfDestroyed = dialog;
        PostMessage(dialog, WM_APP, 0, 0);
        return TRUE;
    }
    if (message == WM_APP) {
        EndDialog(dialog, 42);
        DestroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}

TEST_F(Dialogs, ADialogGoneAfterItsModalLoopIsRefused) {
    EXPECT_EQ(DialogBoxParam(kProgram, MAKEINTRESOURCE(200), nullptr, EndsAndDestroysItself, 0),
              42);
    ASSERT_TRUE(g_selfDestroyed);
    EXPECT_FALSE(IsWindow(g_selfDestroyed));
    SetLastError(0);
    EXPECT_FALSE(EndDialog(g_selfDestroyed, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    RECT r{0, 0, 4, 8};
    EXPECT_FALSE(MapDialogRect(g_selfDestroyed, &r));
}

TEST_F(Dialogs, TheFontATemplateAsksForGoesWithItsDialog) {
    HWND dialog = CreateDialogParam(kProgram, MAKEINTRESOURCE(200), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    auto font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font);
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(SendDlgItemMessage(dialog, 1700, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    DestroyWindow(dialog);
    EXPECT_EQ(GetObjectType(font), 0u);
}

}  // namespace
