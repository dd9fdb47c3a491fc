#include "agent/controls/alert_check_list_box.h"

#include <cstdlib>

namespace {

constexpr int kHeightWithoutItem = 26;

}  // namespace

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
    LRESULT data = ::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<CheckListItem*>(data);
}

int CAlertCheckListBox::Add(int index, LPCTSTR text, COLORREF textColour, const LOGFONT* font) {
    auto* item = new CheckListItem;
    item->text = text ? text : "";
    item->textColour = textColour;
    if (font) {
        item->font = *font;
    } else {
        HGDIOBJ current = GetFont();
        ::GetObject(current ? current : GetStockObject(SYSTEM_FONT), sizeof item->font,
                    &item->font);
    }
    auto data = reinterpret_cast<LPARAM>(item);
    auto result = static_cast<int>(
        index < 0 ? ::SendMessage(m_hWnd, LB_ADDSTRING, 0, data)
                  : ::SendMessage(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(index), data));
    if (result < 0) {
        delete item;
        return LB_ERR;
    }
    return result;
}

int CAlertCheckListBox::AddItem(LPCTSTR text, COLORREF textColour, const LOGFONT* font) {
    return Add(-1, text, textColour, font);
}

int CAlertCheckListBox::InsertItem(int index, LPCTSTR text, COLORREF textColour,
                                   const LOGFONT* font) {
    return Add(index < 0 ? 0 : index, text, textColour, font);
}

void CAlertCheckListBox::SetItemCheckEnabled(int index, BOOL flag) {
    if (CheckListItem* item = Item(index)) item->checkEnabled = flag;
    // The framework's line state follows, so its own click handling agrees.
    Enable(index, flag);
}

void CAlertCheckListBox::SetItemCheckVisible(int index, BOOL flag) {
    if (CheckListItem* item = Item(index)) item->checkVisible = flag;
}

void CAlertCheckListBox::SetItemTextColour(int index, COLORREF colour) {
    if (CheckListItem* item = Item(index)) item->textColour = colour;
}

DWORD CAlertCheckListBox::GetItemWord(int index) const {
    CheckListItem* item = Item(index);
    return item ? item->itemWord : 0;
}

int CAlertCheckListBox::SetItemWord(int index, DWORD value) {
    CheckListItem* item = Item(index);
    if (!item) return LB_ERR;
    item->itemWord = value;
    return index;
}

bool CAlertCheckListBox::Toggleable(int index) const {
    CheckListItem* item = Item(index);
    return item && item->checkVisible && item->checkEnabled;
}

void CAlertCheckListBox::TellToggled(int index) {
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_CHECKLIST_TOGGLED, static_cast<WPARAM>(index),
                      static_cast<LPARAM>(GetCheck(index)));
}

void CAlertCheckListBox::OnLButtonDown(UINT nFlags, POINT point) {
    BOOL inCheck = FALSE;
    int index = CheckFromPoint(point, inCheck);
    if (index >= 0 && inCheck && Toggleable(index)) {
        CCheckListBox::OnLButtonDown(nFlags, point);
        TellToggled(index);
        return;
    }
    Default();
}

void CAlertCheckListBox::OnLButtonDblClk(UINT nFlags, POINT point) {
    BOOL inCheck = FALSE;
    int index = CheckFromPoint(point, inCheck);
    if (index >= 0 && inCheck) {
        OnLButtonDown(nFlags, point);
        return;
    }
    Default();
}

void CAlertCheckListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SPACE) {
        auto caret = static_cast<int>(::SendMessage(m_hWnd, LB_GETCARETINDEX, 0, 0));
        if (caret != LB_ERR && Toggleable(caret)) {
            CCheckListBox::OnKeyDown(nChar, nRepCnt, nFlags);
            TellToggled(caret);
            return;
        }
    }
    Default();
}

HBRUSH CAlertCheckListBox::CtlColor(HDC, UINT) {
    return static_cast<HBRUSH>(m_backgroundBrush.GetSafeHandle());
}

void CAlertCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    auto* item = reinterpret_cast<CheckListItem*>(lpMeasureItemStruct->itemData);
    lpMeasureItemStruct->itemHeight =
        item ? static_cast<UINT>(std::abs(item->font.lfHeight) + 2) : kHeightWithoutItem;
}

void CAlertCheckListBox::DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) {
    delete reinterpret_cast<CheckListItem*>(lpDeleteItemStruct->itemData);
    CCheckListBox::DeleteItem(lpDeleteItemStruct);
}

void CAlertCheckListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    const DRAWITEMSTRUCT& dis = *lpDrawItemStruct;
    if (static_cast<int>(dis.itemID) == -1) return;
    auto* item = reinterpret_cast<CheckListItem*>(dis.itemData);
    if (!item) return;
    CDC* dc = CDC::FromHandle(dis.hDC);
    RECT text = dis.rcItem;
    if (dis.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        bool selected = (dis.itemState & ODS_SELECTED) != 0;
        COLORREF background = selected ? GetSysColor(COLOR_HIGHLIGHT) : m_backgroundColour;
        COLORREF ink = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : item->textColour;
        if (!item->checkVisible) {
            RECT box{1, text.top + 2, text.left - 1, text.bottom};
            CBrush brush(background);
            dc->FillRect(&box, &brush);
        } else if (item->checkEnabled) {
            RECT frame{2, text.top + 3, text.left - 2, text.bottom - 1};
            dc->Draw3dRect(&frame, RGB(0, 0, 0), RGB(0xC8, 0xC8, 0xC8));
        }
        COLORREF oldBackground = dc->SetBkColor(background);
        COLORREF oldInk = dc->SetTextColor(ink);
        ::ExtTextOut(dis.hDC, text.left, text.top, ETO_OPAQUE, &text, "", 0, nullptr);
        CFont font;
        font.CreateFontIndirect(&item->font);
        HGDIOBJ oldFont = dc->SelectObject(&font);
        dc->DrawText(item->text, &text, DT_SINGLELINE | DT_VCENTER);
        dc->SelectObject(oldFont);
        dc->SetBkColor(oldBackground);
        dc->SetTextColor(oldInk);
    }
    bool focusDrawn = (dis.itemAction & ODA_DRAWENTIRE) && (dis.itemState & ODS_FOCUS);
    if ((dis.itemAction & ODA_FOCUS) || focusDrawn) ::DrawFocusRect(dis.hDC, &text);
}
