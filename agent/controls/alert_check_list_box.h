// The check list of the alert settings page: each line has its own font, text colour and the
// flags that say whether its check box is framed and may be toggled and whether it is shown at
// all. Each toggle by the user is told to the parent at once with WM_CHECKLIST_TOGGLED.
#pragma once

#include <string>

#include "framework/controls/check_list_box.h"
#include "framework/gdi/gdi.h"

// To the list's parent, sent right after the user toggled a line: wParam the line's index,
// lParam its new check state.
inline constexpr UINT WM_CHECKLIST_TOGGLED = 1129;

// What the list keeps of each line (its item data): made when the line is added, freed when the
// list box lets the line go.
struct CheckListItem {
    std::string text;
    LOGFONT font{};
    COLORREF textColour = 0;
    BOOL checkEnabled = 1;  // the check box is framed and the user may toggle it
    BOOL checkVisible = 1;  // zero: the check box area is painted over
    DWORD itemWord = 0;     // the owner's value
};

class CAlertCheckListBox : public CCheckListBox {
public:
    CAlertCheckListBox();
    // The window goes first, so every line's record is freed by DeleteItem.
    ~CAlertCheckListBox() override;

    // A new line with check enabled and visible and item word 0; its font is a copy of FONT, or
    // of the control's font at this moment. The new line's index, or LB_ERR.
    virtual int AddItem(LPCTSTR text, COLORREF textColour, const LOGFONT* font = nullptr);
    virtual int InsertItem(int index, LPCTSTR text, COLORREF textColour,
                           const LOGFONT* font = nullptr);
    // These change what is drawn; the caller repaints when it wants it seen.
    virtual void SetItemCheckEnabled(int index, BOOL flag);
    virtual void SetItemCheckVisible(int index, BOOL flag);
    virtual void SetItemTextColour(int index, COLORREF colour);
    DWORD GetItemWord(int index) const;
    int SetItemWord(int index, DWORD value);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;

    void OnLButtonDown(UINT nFlags, POINT point);
    void OnLButtonDblClk(UINT nFlags, POINT point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The list's empty area is painted in the background colour.
    HBRUSH CtlColor(HDC hDC, UINT nCtlColor);

    COLORREF m_backgroundColour = RGB(255, 255, 255);
    CBrush m_backgroundBrush;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CheckListItem* Item(int index) const;
    bool Toggleable(int index) const;
    void TellToggled(int index);
    int Add(int index, LPCTSTR text, COLORREF textColour, const LOGFONT* font);
};
