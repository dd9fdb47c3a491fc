// CAlertCheckListBox: the check list of the alert settings page (control 1201 of template 103).
// Each line carries its own font, text colour, and whether its check box shows and may be
// toggled; a toggle by the user is told to the parent at once with WM_CHECKLIST_TOGGLED.
#pragma once

#include <string>

#include "framework/controls/check_list_box.h"
#include "framework/gdi/gdi.h"

// To the parent, sent right after the user toggled a line: wParam the line, lParam its new state.
inline constexpr UINT WM_CHECKLIST_TOGGLED = 1129;

// What the list keeps of each line.
struct CheckListItem {
    std::string text;
    LOGFONT font{};
    COLORREF textColour = 0;
    BOOL checkEnabled = TRUE;  // the check box has its frame and may be toggled
    BOOL checkVisible = TRUE;  // zero: the check box area is painted over
    DWORD itemWord = 0;        // the owner's value
};

class CAlertCheckListBox : public CCheckListBox {
    DECLARE_DYNAMIC(CAlertCheckListBox)

public:
    CAlertCheckListBox();
    // The window goes first, so that every line's record is freed with its line.
    ~CAlertCheckListBox() override;

    // The new line's index, or -1 (LB_ERR) when the list refused it. Without a font the line
    // takes the control's font as it is now.
    virtual int AddItem(LPCSTR text, COLORREF textColour, const LOGFONT* font = nullptr);
    virtual int InsertItem(int index, LPCSTR text, COLORREF textColour,
                           const LOGFONT* font = nullptr);
    // The caller repaints the control when the change is to be seen.
    virtual void SetItemCheckEnabled(int index, BOOL enabled);
    virtual void SetItemCheckVisible(int index, BOOL visible);
    virtual void SetItemTextColour(int index, COLORREF colour);

    DWORD GetItemWord(int index) const;
    int SetItemWord(int index, DWORD word);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;

    void OnLButtonDown(UINT nFlags, POINT point);
    void OnLButtonDblClk(UINT nFlags, POINT point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    HBRUSH CtlColor(HDC hDC, UINT nCtlColor);

protected:
    DECLARE_MESSAGE_MAP()

private:
    CheckListItem* Item(int index) const;
    int Place(int index, LPCSTR text, COLORREF textColour, const LOGFONT* font);
    // The base may toggle the line only while its check box shows and is enabled.
    void UpdateToggling(int index);
    void Toggled(int index);

    COLORREF m_backgroundColour = RGB(255, 255, 255);
    CBrush m_backgroundBrush;
};
