// sysparams.cpp - system metrics, the system colours ("Windows Default"
// scheme), and SetCursor (LoadCursor and the cursors are res/icons.cpp's).
#include "user/user.h"
#include "win16test.h"
#include "user/wnd.h"

#include <cstring>

namespace win16::user {

// Indexed directly by the COLOR_ constants, so the order of the entries must follow their values.
static const COLORREF kSysColors[] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND (the desktop)
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(255, 255, 255), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(255, 255, 255), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
};

// An index outside the table gives 0, which is black.
COLORREF SysColor(int index) {
  if (index < 0 || index >= int(sizeof kSysColors / sizeof kSysColors[0]))
    return 0;
  return kSysColors[index];
}

// A COLORREF holds red in its low byte, while a surface pixel holds blue there. The active
// caption's RGB(0, 0, 128), stored as 0x800000, becomes 0x000080.
uint32_t SysPixel(int index) {
  COLORREF c = SysColor(index);
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
         GetBValue(c);
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

// Screen sizes are asked for at each call; the other metrics are constants, and an unknown index
// gives 0.
int GetSystemMetrics(int nIndex) {
  int cx, cy;
  switch (nIndex) {
  case SM_CXSCREEN:
  case SM_CXFULLSCREEN:
    ScreenSize(&cx, &cy);
    return cx;
  case SM_CYSCREEN:
    ScreenSize(&cx, &cy);
    return cy;
  case SM_CYFULLSCREEN:
    ScreenSize(&cx, &cy);
    // The screen less one caption, the 20 of SM_CYCAPTION: a height of 480 gives 460.
    return cy - 20;
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
  case SM_CYVSCROLL:
  case SM_CXHSCROLL:
  case SM_CYVTHUMB:
  case SM_CXHTHUMB:
    return 17;
  case SM_CYCAPTION:
    return 20;
  case SM_CXBORDER:
  case SM_CYBORDER:
    return 1;
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME:
    return 4;
  case SM_CXFRAME:
  case SM_CYFRAME:
    return 4;
  case SM_CXICON:
  case SM_CYICON:
  case SM_CXCURSOR:
  case SM_CYCURSOR:
    return 32;
  case SM_CYMENU:
    return 18;
  case SM_CXMIN:
    return 100;
  case SM_CYMIN:
    return 27;
  case SM_CXSIZE:
  case SM_CYSIZE:
    return 18;
  case SM_CXDOUBLECLK:
  case SM_CYDOUBLECLK:
    return 4;
  }
  return 0;
}

COLORREF GetSysColor(int nIndex) {
  return SysColor(nIndex);
}

HCURSOR SetCursor(HCURSOR hCursor) {
  State &s     = S();
  HCURSOR prev = s.cursor;
  // The handle is recorded even before a display runs, so the previous cursor returned is right
  // either way.
  s.cursor     = hCursor;
  // The display hears of real changes only. Cursors are looked up as icon objects, the type they
  // share.
  if (s.started && s.backend->setCursor && prev != hCursor)
    s.backend->setCursor(FindGdiObjectAs<IconObject>(hCursor, OBJ_ICON));
  return prev;
}

// Reads the recorded handle, not the display, so it also works where the backend has no setCursor.
HCURSOR TestGetCurrentCursor(void) {
  return S().cursor;
}
