// The check list box: an owner-drawn list box that draws a check box in front of each line and
// keeps each line's check state and whether the user may toggle it. The list box control it
// is attached to is owner-drawn (fixed or variable); a derived class draws the line's text in
// DrawItem, which is handed the line's rectangle less the check box. The list box's item data
// (LB_ADDSTRING of a list without strings, GetItemData, SetItemData) stays the line's own; the
// check list keeps its state beside it.
#pragma once

#include <memory>
#include <vector>

#include "framework/controls/controls.h"

// WM_COMMAND notification to the parent after the user toggled a line's check box.
#define CLBN_CHKCHANGE 40

class CCheckListBox : public CListBox {
    DECLARE_DYNAMIC(CCheckListBox)

public:
    CCheckListBox();
    // A window still alive is destroyed here, so its lines' DeleteItem runs; a derived class that
    // frees line data in DeleteItem destroys the window in its own destructor.
    ~CCheckListBox() override;
    // Only BS_CHECKBOX, BS_AUTOCHECKBOX (the default), BS_AUTO3STATE and BS_3STATE; with the
    // non-automatic styles the user's click only notifies.
    void SetCheckStyle(UINT nStyle);
    UINT GetCheckStyle() const { return m_nStyle; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int nIndex, int nCheck);
    int GetCheck(int nIndex) const;
    // A disabled line's check box cannot be toggled by the user.
    void Enable(int nIndex, BOOL bEnabled = TRUE);
    BOOL IsEnabled(int nIndex) const;
    // The smallest line height that holds a check box.
    int CalcMinimumItemHeight() const;

    // The line's text part: ITEMRECT of the DRAWITEMSTRUCT is the line less the check box,
    // ITEMDATA the line's own data.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Asked for each line of a variable list; raised afterwards to CalcMinimumItemHeight.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    // A line goes (removed, or the list destroyed); ITEMDATA is the line's own data.
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The user's ways to toggle: a click in an enabled line's check box (the click also selects
    // the line), a double click there (toggles again), the space bar on the line with the caret.
    void OnLButtonDown(UINT nFlags, POINT point);
    void OnLButtonDblClk(UINT nFlags, POINT point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

protected:
    // The line under POINT (client coordinates), or -1; BINCHECK tells whether the point lies
    // in its check box.
    int CheckFromPoint(POINT point, BOOL& bInCheck) const;
    // Where the check box of a line lies (the base: a 13-pixel box at the left, centred).
    virtual RECT OnGetCheckPosition(RECT rectItem, RECT rectCheckBox) const;
    DECLARE_MESSAGE_MAP()

private:
    void PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void PreMeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    void PreDeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
    // Toggles line N as the user does and tells the parent.
    void ToggleByUser(int nIndex);
    void InvalidateCheck(int nIndex);
    struct CheckData;
    CheckData* Data(int nIndex) const;
    // The list box's own answer, past this class's handling of item data.
    LRESULT Raw(UINT message, WPARAM wParam, LPARAM lParam) const;
    UINT m_nStyle = BS_AUTOCHECKBOX;
    std::vector<std::unique_ptr<CheckData>> m_data;  // every line's state, until its line goes
};
