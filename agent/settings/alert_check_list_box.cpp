#include "agent/settings/alert_check_list_box.h"

#include <cstdlib>
#include <new>

namespace {

constexpr int kHeightWithoutItem = 26;
constexpr COLORREF kFrameDark = RGB(0, 0, 0);
constexpr COLORREF kFrameLight = RGB(0xC8, 0xC8, 0xC8);

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Top and left edges dark, bottom and right light.
void Frame3d(HDC dc, const RECT& r) {
    FillSolid(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, kFrameDark);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, kFrameDark);
    FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, kFrameLight);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, kFrameLight);
}

}  // namespace

IMPLEMENT_DYNAMIC(CAlertCheckListBox, CCheckListBox)

BEGIN_MESSAGE_MAP(CAlertCheckListBox, CCheckListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CAlertCheckListBox::CAlertCheckListBox() {
    m_backgroundBrush.CreateSolidBrush(m_backgroundColour);
}

CAlertCheckListBox::~CAlertCheckListBox() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

CheckListItem* CAlertCheckListBox::Item(int index) const {
    const DWORD_PTR data = GetItemData(index);
    return data == static_cast<DWORD_PTR>(LB_ERR) ? nullptr
                                                  : reinterpret_cast<CheckListItem*>(data);
}

int CAlertCheckListBox::Place(int index, LPCSTR text, COLORREF textColour, const LOGFONT* font) {
    auto* item = new CheckListItem;
    item->text = text ? text : "";
    item->textColour = textColour;
    if (font)
        item->font = *font;
    else
        GetObject(GetFont(), sizeof item->font, &item->font);
    const auto record = reinterpret_cast<LPARAM>(item);
    const auto placed = static_cast<int>(
        index < 0 ? SendMessage(LB_ADDSTRING, 0, record)
                  : SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), record));
    if (placed < 0) {
        delete item;
        return LB_ERR;
    }
    return placed;
}

int CAlertCheckListBox::AddItem(LPCSTR text, COLORREF textColour, const LOGFONT* font) {
    return Place(-1, text, textColour, font);
}

int CAlertCheckListBox::InsertItem(int index, LPCSTR text, COLORREF textColour,
                                   const LOGFONT* font) {
    return Place(index < 0 ? 0 : index, text, textColour, font);
}

void CAlertCheckListBox::UpdateToggling(int index) {
    if (CheckListItem* item = Item(index)) Enable(index, item->checkEnabled && item->checkVisible);
}

void CAlertCheckListBox::SetItemCheckEnabled(int index, BOOL enabled) {
    if (CheckListItem* item = Item(index)) item->checkEnabled = enabled;
    UpdateToggling(index);
}

void CAlertCheckListBox::SetItemCheckVisible(int index, BOOL visible) {
    if (CheckListItem* item = Item(index)) item->checkVisible = visible;
    UpdateToggling(index);
}

void CAlertCheckListBox::SetItemTextColour(int index, COLORREF colour) {
    if (CheckListItem* item = Item(index)) item->textColour = colour;
}

DWORD CAlertCheckListBox::GetItemWord(int index) const {
    CheckListItem* item = Item(index);
    return item ? item->itemWord : 0;
}

int CAlertCheckListBox::SetItemWord(int index, DWORD word) {
    CheckListItem* item = Item(index);
    if (!item) return LB_ERR;
    item->itemWord = word;
    return index;
}

void CAlertCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    const auto* item = reinterpret_cast<const CheckListItem*>(lpMeasureItemStruct->itemData);
    lpMeasureItemStruct->itemHeight =
        item ? static_cast<UINT>(std::abs(item->font.lfHeight) + 2) : kHeightWithoutItem;
}

void CAlertCheckListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    const DRAWITEMSTRUCT& dis = *lpDrawItemStruct;
    if (static_cast<int>(dis.itemID) < 0) return;
    const auto* item = reinterpret_cast<const CheckListItem*>(dis.itemData);
    HDC dc = dis.hDC;
    const RECT& text = dis.rcItem;
    if (item && (dis.itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        const bool selected = (dis.itemState & ODS_SELECTED) != 0;
        const COLORREF background = selected ? GetSysColor(COLOR_HIGHLIGHT) : m_backgroundColour;
        const COLORREF ink = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : item->textColour;
        if (!item->checkVisible)
            FillSolid(dc, RECT{1, text.top + 2, text.left - 1, text.bottom}, background);
        else if (item->checkEnabled)
            Frame3d(dc, RECT{2, text.top + 3, text.left - 2, text.bottom - 1});
        const COLORREF oldBackground = SetBkColor(dc, background);
        const COLORREF oldInk = SetTextColor(dc, ink);
        ExtTextOut(dc, text.left, text.top, ETO_OPAQUE, &text, "", 0, nullptr);
        HFONT font = CreateFontIndirect(&item->font);
        HGDIOBJ oldFont = SelectObject(dc, font);
        RECT area = text;
        DrawText(dc, item->text.c_str(), -1, &area, DT_SINGLELINE | DT_VCENTER);
        SelectObject(dc, oldFont);
        SetBkColor(dc, oldBackground);
        SetTextColor(dc, oldInk);
        DeleteObject(font);
    }
    if (dis.itemAction & ODA_FOCUS) DrawFocusRect(dc, &text);
}

void CAlertCheckListBox::DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) {
    delete reinterpret_cast<CheckListItem*>(lpDeleteItemStruct->itemData);
    CCheckListBox::DeleteItem(lpDeleteItemStruct);
}

void CAlertCheckListBox::Toggled(int index) {
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_CHECKLIST_TOGGLED, static_cast<WPARAM>(index),
                      static_cast<LPARAM>(GetCheck(index)));
}

// The base toggles only lines whose check box shows and is enabled (UpdateToggling), and selects
// the line in any case.
void CAlertCheckListBox::OnLButtonDown(UINT nFlags, POINT point) {
    BOOL inCheck = FALSE;
    const int index = CheckFromPoint(point, inCheck);
    const bool toggles = index >= 0 && inCheck && IsEnabled(index);
    CCheckListBox::OnLButtonDown(nFlags, point);
    if (toggles) Toggled(index);
}

void CAlertCheckListBox::OnLButtonDblClk(UINT nFlags, POINT point) {
    BOOL inCheck = FALSE;
    const int index = CheckFromPoint(point, inCheck);
    if (index >= 0 && inCheck)
        OnLButtonDown(nFlags, point);
    else
        CCheckListBox::OnLButtonDblClk(nFlags, point);
}

void CAlertCheckListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const auto caret = static_cast<int>(SendMessage(LB_GETCARETINDEX));
    const bool toggles = nChar == VK_SPACE && caret >= 0 && IsEnabled(caret);
    CCheckListBox::OnKeyDown(nChar, nRepCnt, nFlags);
    if (toggles) Toggled(caret);
}

HBRUSH CAlertCheckListBox::CtlColor(HDC, UINT) {
    return m_backgroundBrush;
}
