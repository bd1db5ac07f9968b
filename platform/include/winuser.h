/*
 * winuser.h - USER: window classes and windows, messages, styles, the
 * controls, dialogs, menus, message boxes, painting, rectangles, metrics,
 * the caret and the clipboard.
 */
#ifndef WIN16_WINUSER_H
#define WIN16_WINUSER_H

#include "windef.h"

/* ---------------------------------------------------------- structures */

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

/* RegisterClass only reads this structure. In hbrBackground a system colour index plus one may
   stand in for a real brush: COLOR_WINDOW is 5, so the field holds (HBRUSH)6. The added one keeps
   COLOR_SCROLLBAR, which is 0, distinct from a null brush. */
typedef struct tagWNDCLASS {
  UINT style;
  WNDPROCPTR lpfnWndProc;
  int cbClsExtra;
  /* Extra bytes reserved in each window of the class, reached with non-negative offsets in
     GetWindowWord and GetWindowLong. A class whose procedure passes messages to DefDlgProc needs
     at least DLGWINDOWEXTRA here, with its own data starting after those bytes. */
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

/* WM_NCCREATE and WM_CREATE carry a pointer to this structure in lParam. The members run in the
   reverse order of the CreateWindowEx arguments, so height comes before width and y before x; a
   positional initializer must follow that order. */
typedef struct tagCREATESTRUCT {
  /* Holds the lpParam argument of CreateWindow unchanged, which is how a creator hands private
     data to the new window's procedure. */
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  /* The position and size are 16 bits wide here although CreateWindow takes int, so a value
     outside -32768..32767 cannot be represented. */
  int16_t cy;
  int16_t cx;
  int16_t y;
  int16_t x;
  /* Signed, whereas CreateWindow takes the style as a DWORD. WS_POPUP is the top bit, so a popup's
     style reads as negative here; test it with a mask, not with a comparison against zero. */
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;

/* BeginPaint fills this in and EndPaint needs the same contents back, so keep it unchanged between
   the two calls. */
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  /* Nonzero when the background has not been erased yet, which leaves the erasing to the painting
     code. */
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

/* The size adds up as three 2-byte UINTs (6), two points of two 16-bit coordinates (8) and one
   rectangle of four (8), 22 in all. Widening a member or adding padding breaks that layout. */
typedef struct tagWINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
} WINDOWPLACEMENT, *LPWINDOWPLACEMENT; /* 22 bytes, as in the 16-bit API */

/* WM_GETMINMAXINFO passes a pointer to this in lParam with the defaults already filled in, so a
   handler changes just the limits it cares about and leaves the other members alone. */
typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO;

/* ------------------------------------------------------------ messages */

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
/* WM_KEYFIRST and WM_KEYLAST bound a range for the filter arguments of GetMessage and PeekMessage,
   so the first one deliberately equals WM_KEYDOWN. They cannot both be case labels in one switch. */
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
/* Sent in place of the second WM_LBUTTONDOWN, and just to windows whose class has CS_DBLCLKS;
   without that style the window sees two ordinary presses. */
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_DROPFILES 0x0233
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
/* Start of the range whose meaning belongs to the window class. The control messages below are
   offsets from it and overlap: 0x0401 is BM_SETCHECK to a button, EM_SETSEL to an edit control,
   LB_ADDSTRING to a list box and DM_SETDEFID to a dialog. Sending one to the wrong kind of window
   therefore does something else instead of being ignored. */
#define WM_USER 0x0400

/* WM_ACTIVATE */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

/* WM_SIZE */
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

/* WM_MOUSEACTIVATE results */
#define MA_ACTIVATE 1
/* Activates the window but discards the mouse message, so the click that brings the window forward
   does not also act on its contents. */
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3

/* WM_CTLCOLOR: the high word of lParam */
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

/* Mouse key states in wParam */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

/* WM_NCHITTEST results */
#define HTERROR (-2)
/* Makes the hit test continue with the windows underneath in the same task. The value is negative,
   so a result narrowed to 16 bits has to be read back as signed to match it. */
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
/* The eight sizing edges and corners are consecutive, 10 to 17, so a range test from HTLEFT to
   HTBOTTOMRIGHT covers them. */
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

/* WM_GETDLGCODE results */
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
/* Same bit as DLGC_WANTALLKEYS. The second name suits a control that looks at the particular
   message being asked about before claiming it. */
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* ------------------------------------------------------ window styles */

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
/* Two bits, WS_BORDER | WS_DLGFRAME. A plain nonzero test also succeeds for a window that has just
   a border; to detect a caption, compare (style & WS_CAPTION) with WS_CAPTION. */
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
/* WS_GROUP and WS_TABSTOP reuse the bits of WS_MINIMIZEBOX and WS_MAXIMIZEBOX. The first pair
   applies to controls in a dialog, the second to windows with a caption, so the bit alone does not
   tell which is meant. */
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                    \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |  \
   WS_MAXIMIZEBOX)
/* Gives 0x80880000. WS_CAPTION has to be added before the system menu can be seen, because
   WS_BORDER supplies just one of the caption's two bits. */
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
/* Needed for a window to receive double-click messages at all. */
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

/* The cast makes this -32768, and it keeps that value when passed through the int parameters of
   CreateWindow. Where int is wider than 16 bits, a comparison with a bare 0x8000 would be with
   32768 and would fail. */
#define CW_USEDEFAULT ((int16_t)0x8000)

/* Dialog styles */
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

/* The bytes the dialog manager keeps in each dialog window. The DWL_ offsets 0, 4 and 8 each
   address a 4-byte value inside this area. */
#define DLGWINDOWEXTRA 30
/* A dialog procedure stores a message's real result here with SetWindowLong and then returns TRUE,
   since its own return value mostly says just whether it handled the message. */
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8

/* Static styles */
#define SS_LEFT 0x00000000L
/* The static types up to SS_LEFTNOWORDWRAP are numbers, not flags: SS_ICON (3) equals SS_CENTER |
   SS_RIGHT. Mask out the type field and compare it whole; SS_NOPREFIX is a separate bit that can
   be combined with a type. */
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_NOPREFIX 0x00000080L

/* Button styles, messages and notifications */
#define BS_PUSHBUTTON 0x00000000L
/* The button types are numbers in the low four bits, so BS_AUTOCHECKBOX (3) contains the bits of
   BS_DEFPUSHBUTTON and BS_CHECKBOX. Compare style & 0x0F with a type; BS_LEFTTEXT lies outside
   that field and is a true flag. */
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_LEFTTEXT 0x00000020L

#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)

/* Controls report through WM_COMMAND. In the 16-bit packing wParam is the control ID, the low word
   of lParam the control's window and the high word this code. A menu choice arrives with lParam
   zero, so the window handle is what separates it from BN_CLICKED. */
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5

/* Edit styles, messages and notifications */
#define ES_LEFT 0x00000000L
#define ES_CENTER 0x00000001L
#define ES_RIGHT 0x00000002L
#define ES_MULTILINE 0x00000004L
#define ES_UPPERCASE 0x00000008L
#define ES_LOWERCASE 0x00000010L
#define ES_PASSWORD 0x00000020L
#define ES_AUTOVSCROLL 0x00000040L
#define ES_AUTOHSCROLL 0x00000080L
#define ES_NOHIDESEL 0x00000100L
#define ES_OEMCONVERT 0x00000400L
#define ES_READONLY 0x00000800L

#define EM_GETSEL (WM_USER + 0)
/* Edit messages are not in numeric order in this list; check the offsets of the whole group before
   adding one. */
#define EM_SETSEL (WM_USER + 1)
#define EM_GETRECT (WM_USER + 2)
#define EM_REPLACESEL (WM_USER + 18)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_CANUNDO (WM_USER + 22)
#define EM_UNDO (WM_USER + 23)
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)

/* The edit notifications are codes inside WM_COMMAND, not messages, so EN_CHANGE and WM_CUT can
   both be 0x0300 without clashing. */
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304

/* List box styles, messages and notifications */
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_DISABLENOSCROLL 0x1000L
/* Mixes list box bits from the low word with window style bits from the high word: 0x0001 | 0x0002
   | 0x00200000 | 0x00800000 gives 0x00A00003. */
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_DIR (WM_USER + 14)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_SETTOPINDEX (WM_USER + 24)
/* The client rectangle of item wParam, into the RECT at lParam. */
#define LB_GETITEMRECT (WM_USER + 25)
#define LB_GETITEMDATA (WM_USER + 26)
#define LB_SETITEMDATA (WM_USER + 27)
/* Failure results are negative because 0 is a valid index. Testing LB_GETCURSEL or LB_FINDSTRING
   for zero would mistake the first item for a failure. */
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

/* Combo box styles, messages and notifications */
#define CBS_SIMPLE 0x0001L
/* The three combo kinds are numbers in the low two bits, and CBS_DROPDOWNLIST (3) includes both
   others. Testing for CBS_DROPDOWN with & also accepts a drop-down list; compare style & 3
   instead. */
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETITEMDATA (WM_USER + 16)
#define CB_SETITEMDATA (WM_USER + 17)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CB_ERR (-1)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

/* Scroll bars */
#define SB_HORZ 0
/* SB_HORZ, SB_VERT and SB_CTL choose a bar in calls such as SetScrollPos. The names from SB_LINEUP
   on are the codes received with WM_HSCROLL and WM_VSCROLL, a separate set that reuses the same
   small numbers. */
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

/* Dialog manager messages */
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
/* Marks a real answer from DM_GETDEFID: it sits in the high word, with the ID in the low word. A
   default button with ID 1 gives 0x534B0001, while a dialog without one gives 0. */
#define DC_HASDEFID 0x534B

/* --------------------------------------------------- showing and placing */

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* The SWP_NO... flags switch parts of SetWindowPos off, so zero flags mean move, resize, reorder
   and activate. SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED is 0x0027 and
   recalculates the frame after a style change while size, position and order stay put. */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#define HWND_TOP ((HWND)0)
/* Not a real window. It has meaning just as the hwndInsertAfter argument of SetWindowPos. */
#define HWND_BOTTOM ((HWND)1)

#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

/* Negative indexes select fields the system keeps for a window, while zero and up address the
   class's cbWndExtra bytes. The GWL_ names go with the Long calls and the GWW_ names with the Word
   calls, because the fields differ in size. */
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

/* ------------------------------------------------------- system commands */

#define SC_SIZE 0xF000
/* The low four bits of wParam in WM_SYSCOMMAND are used by the system, so mask with 0xFFF0 before
   comparing. For example, 0xF012 & 0xFFF0 is 0xF010, which is SC_MOVE. */
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

/* ---------------------------------------------------------------- menus */

#define MF_INSERT 0x0000
/* Some menu flags share a value: MF_CHANGE with MF_HILITE (0x0080), and MF_APPEND with
   MF_OWNERDRAW (0x0100). Others, such as MF_BYCOMMAND, MF_ENABLED and MF_STRING, are zero and can
   be detected just by the absence of their opposites. */
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_HILITE 0x0080

#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002

/* -------------------------------------------------------- message boxes */

#define MB_OK 0x0000
/* The type is built from separate fields, one hex digit each. MB_YESNOCANCEL | MB_ICONQUESTION |
   MB_DEFBUTTON2 is 0x0123; masking with MB_TYPEMASK gives 3 and with MB_ICONMASK gives 0x0020. */
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
/* Contains the bits of both MB_ICONHAND and MB_ICONQUESTION, so the icon field has to be compared
   whole after masking. */
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

/* ------------------------------------------------------ keyboard input */

#define VK_LBUTTON 0x01
/* These codes belong to WM_KEYDOWN and WM_KEYUP, not to WM_CHAR, whose wParam is a character.
   VK_DELETE is 0x2E, the same number as '.', and VK_LEFT is 0x25, the same as '%'. */
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
/* 'A'..'Z' and '0'..'9' are their own virtual-key codes. */

/* -------------------------------------------------------------- PeekMessage */

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

/* -------------------------------------------------------- system metrics */

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37

/* System colours */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

/* Stock cursors and icons */
#define IDC_ARROW MAKEINTRESOURCE(32512)
/* MAKEINTRESOURCE packs a number into a string pointer, so the result must not be dereferenced or
   treated as text. The cursor and icon numbers overlap, and 32512 is both IDC_ARROW and
   IDI_APPLICATION; the choice of LoadCursor or LoadIcon decides. Predefined ones are loaded with a
   null instance. */
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

/* Clipboard */
#define CF_TEXT 1

/* DrawText */
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
/* DT_VCENTER and DT_BOTTOM take effect just together with DT_SINGLELINE. */
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
/* With this flag the high byte of the format is the tab width in characters, so the flags from
   0x0100 to 0x0800 cannot be combined with it. A width of 4 is 0x0400, the same bit as
   DT_CALCRECT. */
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
/* Measures without drawing: DrawText writes the needed size back through lpRect, which is why that
   parameter is not const. */
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

/* =========================================================== USER calls */

ATOM RegisterClass(const WNDCLASS *lpWndClass);
BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName,
                  LPWNDCLASS lpWndClass);

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x,
                  int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                  HINSTANCE hInstance, void *lpParam);
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                    DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                    HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    void *lpParam);
/* Also destroys the window's children. The window gets WM_DESTROY while its children still exist
   and WM_NCDESTROY after they are gone, so memory attached to the window is best freed on the
   latter. */
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* Used for subclassing: SetWindowLong with GWL_WNDPROC returns the previous procedure, and the
   replacement passes on here the messages it does not handle. */
LRESULT CallWindowProc(WNDPROCPTR lpPrevWndFunc, HWND hwnd, UINT msg,
                       WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND hwndParent, HWND hwnd);
/* The result has the opposite sense to bEnable. To restore a window later, keep the result as
   wasDisabled and call EnableWindow(hwnd, !wasDisabled). */
BOOL EnableWindow(HWND hwnd, BOOL bEnable); /* the previous disabled state */
BOOL ShowWindow(HWND hwnd, int nCmdShow);   /* was it visible before */
HWND GetWindow(HWND hwnd, UINT uCmd);
HWND GetParent(HWND hwnd);
HWND GetDesktopWindow(void);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND hwndParent, POINT pt);

LONG GetWindowLong(HWND hwnd, int nIndex);
/* Returns the previous value, so a result of zero may be either a failure or an old value of zero. */
LONG SetWindowLong(HWND hwnd, int nIndex, LONG dwNewLong);
WORD GetWindowWord(HWND hwnd, int nIndex);
WORD SetWindowWord(HWND hwnd, int nIndex, WORD wNewWord);
int GetClassName(HWND hwnd, LPSTR lpClassName, int nMaxCount);

void SetWindowText(HWND hwnd, LPCSTR lpString);
/* nMaxCount counts the terminating NUL but the returned length does not, so a buffer for the full
   text needs GetWindowTextLength plus one. */
int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hwnd);

BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy,
                  UINT uFlags);
BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight,
                BOOL bRepaint);
void GetWindowRect(HWND hwnd, LPRECT lpRect); /* screen pixels */
/* In client coordinates, so left and top are zero and right and bottom are the width and height. */
void GetClientRect(HWND hwnd, LPRECT lpRect);
void ScreenToClient(HWND hwnd, LPPOINT lpPoint);
void ClientToScreen(HWND hwnd, LPPOINT lpPoint);
/* Set length to the size of the structure before the call. */
BOOL GetWindowPlacement(HWND hwnd, LPWINDOWPLACEMENT lpwndpl);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT *lpwndpl);
/* Grows a client rectangle to the window rectangle that a window of this
   style and extended style has around it (frame, caption; bMenu: no menu
   bar is drawn, so it adds nothing). */
void AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
/* Starting from 0, 0, width, height, the left and top can become negative. The size to pass to
   CreateWindowEx is then right - left and bottom - top, not right and bottom. */
void AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu,
                        DWORD dwExStyle);
void BringWindowToTop(HWND hwnd);

HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow(void);
HWND SetCapture(HWND hwnd);
void ReleaseCapture(void);
HWND GetCapture(void);
int16_t GetKeyState(int nVirtKey); /* high bit: down; low bit: toggled */
void GetCursorPos(LPPOINT lpPoint);

/* Messages */
BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
/* Returns at once when nothing is waiting, unlike GetMessage. With PM_NOREMOVE the message stays
   queued and a later call sees it again. WM_QUIT makes GetMessage return zero but is an ordinary
   message here, so a peek loop has to check for it. */
BOOL PeekMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                 UINT wRemoveMsg);
/* Queues a WM_CHAR for a key press and leaves the message itself unchanged. Call it before
   DispatchMessage, so that the character is queued before the key press is handled. */
BOOL TranslateMessage(const MSG *lpMsg);
LRESULT DispatchMessage(const MSG *lpMsg);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* Returns after the window procedure has finished, so pointers to local data may be passed.
   PostMessage queues and returns immediately, and such pointers could be stale by the time the
   message is read. */
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
BOOL WaitMessage(void);
BOOL InSendMessage(void);
DWORD GetMessagePos(void);
LONG GetMessageTime(void);
/* With a null tmprc the ticks arrive as WM_TIMER with idTimer in wParam. Calling it again with the
   same window and ID replaces the timer, and KillTimer needs the same pair. */
UINT SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc);
BOOL KillTimer(HWND hwnd, UINT idTimer);
void MessageBeep(UINT uType);

/* Painting */
void InvalidateRect(HWND hwnd, LPCRECT lpRect, BOOL bErase);
/* Removes an area from the pending update. WM_PAINT keeps coming while an update area remains, so
   a handler that does not use BeginPaint has to validate in some other way. */
void ValidateRect(HWND hwnd, LPCRECT lpRect);
BOOL GetUpdateRect(HWND hwnd, LPRECT lpRect, BOOL bErase);
void UpdateWindow(HWND hwnd);
/* For use while handling WM_PAINT: it validates the update area and clips drawing to it. Each call
   needs a matching EndPaint, even if nothing is drawn. */
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT lpPaint);
void EndPaint(HWND hwnd, const PAINTSTRUCT *lpPaint);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
/* Pairs with GetDC and GetWindowDC. A context from BeginPaint is given back by EndPaint instead. */
int ReleaseDC(HWND hwnd, HDC hdc);

int FillRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);
int FrameRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);
/* Inverting the same rectangle twice restores the pixels, so a highlight can be removed by
   repeating the call that drew it. */
void InvertRect(HDC hdc, LPCRECT lprc);
void DrawFocusRect(HDC hdc, LPCRECT lprc);
int DrawText(HDC hdc, LPCSTR lpString, int nCount, LPRECT lpRect, UINT uFormat);
BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon);
BOOL GrayString(HDC hdc, HBRUSH hbr, void *lpfnOutput, LPARAM lpData,
                int nCount, int x, int y, int cx, int cy);

/* Rectangles */
void SetRect(LPRECT lprc, int left, int top, int right, int bottom);
void SetRectEmpty(LPRECT lprc);
void CopyRect(LPRECT lprcDst, LPCRECT lprcSrc);
/* Moves each side outward by dx or dy, and negative values shrink: 0, 0, 10, 10 with dx and dy of
   -2 becomes 2, 2, 8, 8. */
void InflateRect(LPRECT lprc, int dx, int dy);
void OffsetRect(LPRECT lprc, int dx, int dy);
/* The left and top edges count as inside, the right and bottom edges do not. In 0, 0, 10, 10 the
   point 9, 9 is inside and 10, 10 is not, so adjoining rectangles do not both claim a point. */
BOOL PtInRect(LPCRECT lprc, POINT pt);
BOOL IntersectRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);
/* An empty source rectangle is ignored rather than stretching the result to its corner. */
BOOL UnionRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);
BOOL IsRectEmpty(LPCRECT lprc);
BOOL EqualRect(LPCRECT lprc1, LPCRECT lprc2);

/* Metrics, colours, cursors, icons, bitmaps */
int GetSystemMetrics(int nIndex);
COLORREF GetSysColor(int nIndex);
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
HCURSOR SetCursor(HCURSOR hCursor);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);

/* Caret */
void CreateCaret(HWND hwnd, HBITMAP hbmp, int nWidth, int nHeight);
void DestroyCaret(void);
/* Hiding is cumulative, so two calls need two ShowCaret calls before the caret is visible again. A
   newly created caret is hidden and also needs ShowCaret. */
void HideCaret(HWND hwnd);
void ShowCaret(HWND hwnd);
void SetCaretPos(int x, int y);
void GetCaretPos(LPPOINT lpPoint);
void SetCaretBlinkTime(UINT uMSeconds);
UINT GetCaretBlinkTime(void);

/* Clipboard (text only, through the display backend) */
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard(void);
BOOL EmptyClipboard(void);
/* Call after OpenClipboard and EmptyClipboard and before CloseClipboard. On success the clipboard
   owns hMem, and the caller must not free it. */
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
/* The returned handle still belongs to the clipboard. Copy the data before CloseClipboard and do
   not free the handle. */
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT uFormat);

/* Scroll bars of a window (WS_VSCROLL / WS_HSCROLL) */
int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hwnd, int nBar);
/* Equal minimum and maximum values hide the bar. */
void SetScrollRange(HWND hwnd, int nBar, int nMinPos, int nMaxPos,
                    BOOL bRedraw);
void GetScrollRange(HWND hwnd, int nBar, int *lpMinPos, int *lpMaxPos);
void ShowScrollBar(HWND hwnd, int wBar, BOOL bShow);

/* Dialogs */
HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent,
                  DLGPROC lpDialogFunc);
/* Makes a modeless dialog: it returns at once, its messages go through the caller's loop, and it
   is closed with DestroyWindow, not EndDialog. lParamInit arrives as lParam of WM_INITDIALOG. */
HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName,
                       HWND hwndParent, DLGPROC lpDialogFunc,
                       LPARAM lParamInit);
int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent,
              DLGPROC lpDialogFunc);
/* Runs its own message loop and returns when EndDialog is called, giving back that nResult.
   Failure to create the dialog gives -1, so avoid -1 as an ordinary result. */
int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent,
                   DLGPROC lpDialogFunc, LPARAM lParamInit);
void EndDialog(HWND hDlg, int nResult);
/* For window procedures of private dialog classes. It calls the dialog procedure itself, so
   calling it from a DLGPROC would recurse. */
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
/* A true result means the message has been fully processed; passing it on to TranslateMessage and
   DispatchMessage would handle it twice. */
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hwnd);
void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount);
void SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
/* Zero is both a valid number and the failure result, and lpTranslated tells them apart. UINT is
   two bytes, so with bSigned a text of -1 comes back as 0xFFFF and has to be cast to int16_t. */
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam,
                           LPARAM lParam);
/* Clears each button from nIDFirst to nIDLast and then checks nIDCheck, so the IDs of a group must
   be consecutive and hold no unrelated control. */
void CheckRadioButton(HWND hDlg, int nIDFirst, int nIDLast, int nIDCheck);
void CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
/* Converts dialog units to pixels in place: a horizontal unit is a quarter of the average
   character width and a vertical one an eighth of the height. With an 8 by 16 font, 40 by 16 units
   become 80 by 32 pixels. */
void MapDialogRect(HWND hDlg, LPRECT lpRect);
LONG GetDialogBaseUnits(void);

/* Menus */
HMENU GetSystemMenu(HWND hwnd, BOOL bRevert);
HMENU CreatePopupMenu(void);
BOOL DestroyMenu(HMENU hMenu);
/* With MF_POPUP, uIDNewItem is the submenu's handle instead of a command ID, and the submenu is
   then destroyed along with this menu. */
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem);
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT uIDNewItem,
                LPCSTR lpNewItem);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
/* Detaches a submenu without destroying it, so its handle can be reused and must later be
   destroyed by the caller. DeleteMenu destroys it. */
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
int GetMenuItemCount(HMENU hMenu);
UINT GetMenuItemID(HMENU hMenu, int nPos); /* 0xFFFF for none */
int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int nMaxCount,
                  UINT uFlag);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
/* Takes x and y in screen coordinates, so a client mouse position goes through ClientToScreen
   first. The choice reaches hwnd as WM_COMMAND; the menu itself survives the call and still needs
   DestroyMenu. */
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved,
                    HWND hwnd, LPCRECT prcRect);

/* Message boxes */
int MessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

/* Strings */

/* Formatting as on Windows: %d %u %x %X %s %c %ld %lu %lx, width, '-' and
 * '0' flags; the output is cut at 1024 characters, NUL included. */
int wsprintf(LPSTR lpOut, LPCSTR lpFormat, ...);

#endif /* WIN16_WINUSER_H */
