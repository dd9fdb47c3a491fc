// Message maps: a static table per class from message (with control id and notification code)
// to a member handler, searched from the class down to its bases. Registered messages are
// matched by the number their variable holds at the time of dispatch.
#pragma once

#include "platform/include/commctrl.h"
#include "platform/include/user_windows.h"
#include "platform/include/wintypes.h"

class CCmdTarget;

// Calls one handler of the mapped class on `target`, unpacking the message's parameters.
typedef LRESULT (*AFX_PMSG)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;                    // window message, or WM_COMMAND for commands and controls
    UINT nCode;                       // notification code (CN_COMMAND for a menu command)
    UINT nID;                         // first control or command id
    UINT nLastID;                     // last id of a range
    const UINT* pnRegisteredMessage;  // a registered message's variable, read when dispatching
    AFX_PMSG pfn;                     // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define CN_COMMAND 0

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        typedef theClass ThisClass;                     \
        typedef baseClass TheBaseClass;                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, 0, 0, nullptr, nullptr }                                                              \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// An entry whose handler is `body`, with `self` the mapped object and wParam/lParam at hand.
#define NRV_MSG_ENTRY(message, code, id, lastId, registered, body)     \
    {message,                                                          \
     code,                                                             \
     id,                                                               \
     lastId,                                                           \
     registered,                                                       \
     [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT { \
         ThisClass* self = static_cast<ThisClass*>(target);            \
         (void)self;                                                   \
         (void)wParam;                                                 \
         (void)lParam;                                                 \
         body                                                          \
     }},

// LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) \
    NRV_MSG_ENTRY(message, 0, 0, 0, nullptr, return self->memberFxn(wParam, lParam);)
// LRESULT memberFxn(WPARAM, LPARAM); nMessageVariable holds the number RegisterWindowMessage gave.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    NRV_MSG_ENTRY(0xC000, 0, 0, 0, &nMessageVariable, return self->memberFxn(wParam, lParam);)
// void memberFxn()
#define ON_COMMAND(id, memberFxn) \
    NRV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, self->memberFxn(); return 0;)
// void memberFxn(UINT nID)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                \
    NRV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, nullptr, \
                  self->memberFxn(static_cast<UINT>(wParam));  \
                  return 0;)
// void memberFxn(): notification `code` from control `id`
#define ON_CONTROL(code, id, memberFxn) \
    NRV_MSG_ENTRY(WM_COMMAND, code, id, id, nullptr, self->memberFxn(); return 0;)

#define ON_WM_CREATE()                         \
    NRV_MSG_ENTRY(WM_CREATE, 0, 0, 0, nullptr, \
                  return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() NRV_MSG_ENTRY(WM_DESTROY, 0, 0, 0, nullptr, self->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() \
    NRV_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, nullptr, self->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() NRV_MSG_ENTRY(WM_CLOSE, 0, 0, 0, nullptr, self->OnClose(); return 0;)
#define ON_WM_TIMER()                                                                       \
    NRV_MSG_ENTRY(WM_TIMER, 0, 0, 0, nullptr, self->OnTimer(static_cast<UINT_PTR>(wParam)); \
                  return 0;)
#define ON_WM_ENDSESSION()                                                                        \
    NRV_MSG_ENTRY(WM_ENDSESSION, 0, 0, 0, nullptr, self->OnEndSession(static_cast<BOOL>(wParam)); \
                  return 0;)
#define ON_WM_QUERYENDSESSION() \
    NRV_MSG_ENTRY(WM_QUERYENDSESSION, 0, 0, 0, nullptr, return self->OnQueryEndSession();)
#define ON_WM_DEVICECHANGE()               \
    NRV_MSG_ENTRY(                         \
        WM_DEVICECHANGE, 0, 0, 0, nullptr, \
        return self->OnDeviceChange(static_cast<UINT>(wParam), static_cast<DWORD_PTR>(lParam));)
#define ON_WM_PAINT() NRV_MSG_ENTRY(WM_PAINT, 0, 0, 0, nullptr, self->OnPaint(); return 0;)
#define ON_WM_SHOWWINDOW()                                                                  \
    NRV_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, nullptr,                                          \
                  self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); \
                  return 0;)
#define ON_WM_SIZE()                                                                          \
    NRV_MSG_ENTRY(WM_SIZE, 0, 0, 0, nullptr,                                                  \
                  self->OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), \
                               static_cast<short>(HIWORD(lParam)));                           \
                  return 0;)
// void memberFxn(UINT nFlags, POINT point)
#define ON_WM_LBUTTONDOWN()                                                               \
    NRV_MSG_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, nullptr,                                       \
                  self->OnLButtonDown(static_cast<UINT>(wParam),                          \
                                      POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); \
                  return 0;)
#define ON_WM_LBUTTONDBLCLK()                                                               \
    NRV_MSG_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, nullptr,                                       \
                  self->OnLButtonDblClk(static_cast<UINT>(wParam),                          \
                                        POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); \
                  return 0;)
// void memberFxn(UINT nChar, UINT nRepCnt, UINT nFlags)
#define ON_WM_KEYDOWN()                                                                       \
    NRV_MSG_ENTRY(WM_KEYDOWN, 0, 0, 0, nullptr,                                               \
                  self->OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); \
                  return 0;)
// void memberFxn(NMHDR* pNotifyStruct, LRESULT* pResult): WM_NOTIFY `code` from control `id`;
// *pResult is the message's answer (0 unless the handler sets it).
#define ON_NOTIFY(code, id, memberFxn)                                                     \
    NRV_MSG_ENTRY(WM_NOTIFY, static_cast<UINT>(code), id, id, nullptr, LRESULT result = 0; \
                  self->memberFxn(reinterpret_cast<NMHDR*>(lParam), &result); return result;)

// Messages a control gets back from its parent (OnChildNotify): the parent's WM_CTLCOLOR*
// for the control, handled by the control's own map.
#define WM_REFLECT_BASE 0xBC00
#define WM_CTLCOLOR 0x0019
// HBRUSH memberFxn(HDC hDC, UINT nCtlColor): a non-null brush paints the control.
#define ON_WM_CTLCOLOR_REFLECT()                                   \
    NRV_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, nullptr, \
                  return reinterpret_cast<LRESULT>(                \
                      self->CtlColor(reinterpret_cast<HDC>(wParam), static_cast<UINT>(lParam)));)
