// The tree view control and the image lists it draws its items with.
#pragma once

#include <string>

#include "framework/windows/wnd.h"
#include "platform/include/commctrl.h"

class CImageList {
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // The index the icon's picture got, or -1.
    int Add(HICON hIcon);
    int GetImageCount() const;
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

private:
    HIMAGELIST m_hImageList = nullptr;
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)

public:
    // The image list the tree draws with (TVSIL_NORMAL); the previous one, or null.
    HIMAGELIST SetImageList(CImageList* pImageList, int nImageListType);

    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage,
                         HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL SelectItem(HTREEITEM hItem);

    std::string GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    UINT GetCount() const;

    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetSelectedItem() const;

    // Starts editing the item's label in place; the edit control, or null.
    HWND EditLabel(HTREEITEM hItem);

private:
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
};
