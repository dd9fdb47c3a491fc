#include "framework/controls/check_list_box.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

namespace {

constexpr int kBoxSize = 13;    // the check box, frame included
constexpr int kCheckArea = 16;  // the part of a line before its text
constexpr int kLineMargin = 2;  // above and below the box in the smallest line

// The check mark: rows of a 7-pixel-wide tick.
void DrawMark(HDC dc, const RECT& box, COLORREF ink) {
    static const char* const kTick[] = {"......1", ".....11", "1...111", "11.111.",
                                        "11111..", ".111...", "..1...."};
    int x0 = box.left + 3, y0 = box.top + 3;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (kTick[y][x] == '1') SetPixel(dc, x0 + x, y0 + y, ink);
}

bool HasStrings(HWND list) {
    return (GetWindowLongPtr(list, GWL_STYLE) & LBS_HASSTRINGS) != 0;
}

}  // namespace

struct CCheckListBox::CheckData {
    int check = 0;
    BOOL enabled = TRUE;
    DWORD_PTR userData = 0;
};

BEGIN_MESSAGE_MAP(CCheckListBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CCheckListBox::CCheckListBox() = default;

CCheckListBox::~CCheckListBox() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

void CCheckListBox::SetCheckStyle(UINT nStyle) {
    if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_3STATE ||
        nStyle == BS_AUTO3STATE)
        m_nStyle = nStyle;
}

LRESULT CCheckListBox::Raw(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_pfnSuper ? CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam)
                      : ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

CCheckListBox::CheckData* CCheckListBox::Data(int nIndex) const {
    LRESULT data = Raw(LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<CheckData*>(data);
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
    if (CheckData* data = Data(nIndex)) {
        data->check = nCheck;
        InvalidateCheck(nIndex);
    }
}

int CCheckListBox::GetCheck(int nIndex) const {
    CheckData* data = Data(nIndex);
    return data ? data->check : LB_ERR;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled) {
    if (CheckData* data = Data(nIndex)) {
        data->enabled = bEnabled;
        InvalidateCheck(nIndex);
    }
}

BOOL CCheckListBox::IsEnabled(int nIndex) const {
    CheckData* data = Data(nIndex);
    return data ? data->enabled : FALSE;
}

int CCheckListBox::CalcMinimumItemHeight() const {
    int text = 0;
    if (HDC dc = GetDC(m_hWnd)) {
        HGDIOBJ old = SelectObject(dc, GetFont());
        TEXTMETRIC tm{};
        ::GetTextMetrics(dc, &tm);
        text = tm.tmHeight;
        SelectObject(dc, old);
        ReleaseDC(m_hWnd, dc);
    }
    return std::max(text, kBoxSize + 2 * kLineMargin);
}

RECT CCheckListBox::OnGetCheckPosition(RECT rectItem, RECT rectCheckBox) const {
    int height = rectCheckBox.bottom - rectCheckBox.top;
    int top = rectItem.top + (rectItem.bottom - rectItem.top - height) / 2;
    return RECT{rectItem.left + 1, top,
                rectItem.left + 1 + (rectCheckBox.right - rectCheckBox.left), top + height};
}

void CCheckListBox::InvalidateCheck(int nIndex) {
    RECT r{};
    if (GetItemRect(nIndex, &r) != LB_ERR) ::InvalidateRect(m_hWnd, &r, TRUE);
}

int CCheckListBox::CheckFromPoint(POINT point, BOOL& bInCheck) const {
    bInCheck = FALSE;
    LRESULT hit = Raw(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    if (HIWORD(hit)) return -1;
    int index = LOWORD(hit);
    RECT item{};
    if (GetItemRect(index, &item) == LB_ERR) return -1;
    RECT box = OnGetCheckPosition(item, RECT{0, 0, kBoxSize, kBoxSize});
    bInCheck = point.x >= item.left && point.x < box.right + 1 ? TRUE : FALSE;
    return index;
}

void CCheckListBox::ToggleByUser(int nIndex) {
    CheckData* data = Data(nIndex);
    if (!data) return;
    if (m_nStyle == BS_AUTOCHECKBOX) SetCheck(nIndex, data->check == 1 ? 0 : 1);
    if (m_nStyle == BS_AUTO3STATE) SetCheck(nIndex, (data->check + 1) % 3);
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

void CCheckListBox::OnLButtonDown(UINT nFlags, POINT point) {
    BOOL inCheck = FALSE;
    int index = CheckFromPoint(point, inCheck);
    bool toggle = index >= 0 && inCheck && IsEnabled(index);
    // The list box's own click selects the line, the check is then toggled.
    Raw(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    if (toggle) ToggleByUser(index);
}

void CCheckListBox::OnLButtonDblClk(UINT nFlags, POINT point) {
    BOOL inCheck = FALSE;
    int index = CheckFromPoint(point, inCheck);
    if (index >= 0 && inCheck) {
        OnLButtonDown(nFlags, point);
        return;
    }
    Raw(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
}

void CCheckListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SPACE) {
        auto caret = static_cast<int>(Raw(LB_GETCARETINDEX, 0, 0));
        if (caret != LB_ERR && IsEnabled(caret)) {
            ToggleByUser(caret);
            return;
        }
    }
    Raw(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
}

void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    DRAWITEMSTRUCT dis = *lpDrawItemStruct;
    auto* data = reinterpret_cast<CheckData*>(dis.itemData);
    HDC dc = dis.hDC;
    if (data && static_cast<int>(dis.itemID) >= 0) {
        RECT area{dis.rcItem.left, dis.rcItem.top, dis.rcItem.left + kCheckArea, dis.rcItem.bottom};
        FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
        RECT box = OnGetCheckPosition(dis.rcItem, RECT{0, 0, kBoxSize, kBoxSize});
        RECT inside = box;
        DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(dc, &inside, GetSysColorBrush(data->enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        if (data->check == 1)
            DrawMark(dc, box, GetSysColor(data->enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        if (data->check == 2) DrawMark(dc, box, GetSysColor(COLOR_BTNSHADOW));
    }
    dis.rcItem.left += kCheckArea;
    dis.itemData = data ? data->userData : 0;
    DrawItem(&dis);
}

void CCheckListBox::PreMeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    MEASUREITEMSTRUCT mis = *lpMeasureItemStruct;
    auto* data = reinterpret_cast<CheckData*>(mis.itemData);
    mis.itemData = data ? data->userData : 0;
    MeasureItem(&mis);
    lpMeasureItemStruct->itemHeight =
        std::max<UINT>(mis.itemHeight, static_cast<UINT>(CalcMinimumItemHeight()));
}

void CCheckListBox::PreDeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) {
    DELETEITEMSTRUCT dis = *lpDeleteItemStruct;
    auto* data = reinterpret_cast<CheckData*>(dis.itemData);
    dis.itemData = data ? data->userData : 0;
    DeleteItem(&dis);
    std::erase_if(m_data, [&](const std::unique_ptr<CheckData>& d) { return d.get() == data; });
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    const DRAWITEMSTRUCT& dis = *lpDrawItemStruct;
    bool selected = (dis.itemState & ODS_SELECTED) != 0;
    RECT r = dis.rcItem;
    FillRect(dis.hDC, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (HasStrings(m_hWnd)) {
        std::string text = GetText(static_cast<int>(dis.itemID));
        SetBkMode(dis.hDC, TRANSPARENT);
        SetTextColor(dis.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT textRect{r.left + 2, r.top, r.right, r.bottom};
        ::DrawText(dis.hDC, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (dis.itemState & ODS_FOCUS) DrawFocusRect(dis.hDC, &r);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CCheckListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
        case WM_DRAWITEM:
            PreDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            break;
        case WM_MEASUREITEM:
            PreMeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            break;
        case WM_DELETEITEM:
            PreDeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
            break;
        default:
            return CListBox::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult) *pResult = TRUE;
    return TRUE;
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            // The line's state goes in as its item data; the caller's data (of a list without
            // strings) is kept in it.
            bool strings = HasStrings(m_hWnd);
            auto data = std::make_unique<CheckData>();
            if (!strings) data->userData = static_cast<DWORD_PTR>(lParam);
            CheckData* record = data.get();
            m_data.push_back(std::move(data));
            LRESULT index =
                strings ? CListBox::WindowProc(message, wParam, lParam)
                        : CListBox::WindowProc(message, wParam, reinterpret_cast<LPARAM>(record));
            if (index < 0) {
                std::erase_if(m_data, [&](const auto& d) { return d.get() == record; });
                return index;
            }
            if (strings)
                Raw(LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(record));
            return index;
        }
        case LB_GETITEMDATA: {
            CheckData* data = Data(static_cast<int>(wParam));
            return data ? static_cast<LRESULT>(data->userData) : LB_ERR;
        }
        case LB_SETITEMDATA: {
            CheckData* data = Data(static_cast<int>(wParam));
            if (!data) return LB_ERR;
            data->userData = static_cast<DWORD_PTR>(lParam);
            return 0;
        }
        default:
            return CListBox::WindowProc(message, wParam, lParam);
    }
}
