// menupriv.h - what the menu room's files share: the table of menu
// objects (menu.cpp), the tracking of a popup on the screen (popup.cpp)
// and the system menu of each window (sysmenu.cpp).
//
// Not implemented: menu bars, cascading popups (an MF_POPUP item is shown
// but does not open), MF_BITMAP and MF_OWNERDRAW items, MF_MENUBREAK
// columns.
#pragma once

#include "win16.h"

#include <string>
#include <vector>

namespace win16::menu {

// ------------------------------------------------------------ the table

struct MenuItem {
  UINT flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  UINT id    = 0; // the command, or the submenu for MF_POPUP
  std::string text;
};

struct Menu {
  std::vector<MenuItem> items;
};

// The menu a handle names; null for none.
Menu *FindMenu(HMENU h);
// A new empty menu; 0 when every handle is taken.
HMENU NewMenu();
// Drops a menu and the submenus of its MF_POPUP items.
void DestroyMenuTree(HMENU h, int depth = 0);

// A menu that DestroyMenu drops may be a window's system menu: that
// window then builds a new one when it next asks.
void ForgetSystemMenuHandle(HMENU menu);

// ------------------------------------------------------------- tracking

// How Track opens a popup and ends it. The TPM_ bits of TrackPopupMenu
// keep their values; the menu's own bits lie above them.
enum TrackFlags : UINT {
  kTrackCenter      = TPM_CENTERALIGN, // x is the popup's centre
  kTrackRight       = TPM_RIGHTALIGN,  // x is its right edge
  kTrackRightButton = TPM_RIGHTBUTTON, // the right button chooses too
  // The owner's system menu: a click on its box again closes the window.
  kTrackSystemMenu = 0x1000,
  // Opened from the keyboard: the first item is selected at once.
  kTrackByKeyboard = 0x2000,
  // Opens upwards, its bottom edge at y (above a minimized window's icon).
  kTrackAbove = 0x4000,
};

// The TPM_ bits a caller of TrackPopupMenu may give.
constexpr UINT kTrackPopupMenuFlags =
    kTrackCenter | kTrackRight | kTrackRightButton;

// Shows the popup at x, y (screen), kept on the screen, and runs the
// modal loop; the chosen item's command, or -1 (with *escaped telling
// whether Esc closed it).
int Track(HMENU menu, int x, int y, HWND owner, UINT flags,
          bool *escaped = nullptr);

} // namespace win16::menu
