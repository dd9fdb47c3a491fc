// A framework object that can receive commands through its message map.
#pragma once

#include "framework/core/message_map.h"
#include "framework/core/object.h"

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    // Runs the handler of command `nID` with notification `nCode` from this object's map; FALSE
    // when the map has none.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    // The wait cursor around a long step (the application's DoWaitCursor): Begin shows it, End
    // takes back one Begin (the cursor before the first returns after the last), Restore shows
    // it again after something else set the cursor (a message box).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    CCmdTarget() = default;
    // The entry of this object's map (or its bases') for a message, command or notification.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
