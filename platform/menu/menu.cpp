// menu.cpp - the menu objects: the table of menus and their items, and
// the calls that make, change and read them (CreatePopupMenu, AppendMenu,
// EnableMenuItem, GetMenuState and the rest).
#include "menu/menupriv.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

using namespace win16::menu;

namespace {

// The function-local static is built on first use, so a call made during another file's static
// initialisation finds it ready. Map nodes stay put while other menus come and go, so a Menu
// pointer from FindMenu holds until that very menu is erased.
std::map<HMENU, Menu> &Menus() {
  static std::map<HMENU, Menu> menus;
  return menus;
}

} // namespace

namespace win16::menu {

Menu *FindMenu(HMENU h) {
  auto it = Menus().find(h);
  return it == Menus().end() ? nullptr : &it->second;
}

HMENU NewMenu() {
  static uint16_t next = 0x3000;
  auto &menus          = Menus();
  // The counter wraps at 16 bits, so 0xFFFF is followed by 0, which is skipped because 0 means
  // failure. 0x10000 tries visit each possible handle once. A freed handle is not given out again
  // until the counter comes round to it.
  for (int tries = 0; tries < 0x10000; ++tries) {
    uint16_t h = next++;
    if (h == 0 || menus.count(h))
      continue;
    menus[h] = Menu();
    return h;
  }
  return 0;
}

void DestroyMenuTree(HMENU h, int depth) {
  Menu *m = FindMenu(h);
  if (!m || depth > 16)
    return;
  // The submenu handles are copied out because the erase below frees the item list that m points
  // to.
  std::vector<HMENU> popups;
  for (const MenuItem &it : m->items)
    if (it.flags & MF_POPUP)
      popups.push_back((HMENU)it.id);
  // The parent goes before its submenus, so a submenu that refers back to it finds nothing and the
  // recursion ends.
  Menus().erase(h);
  for (HMENU p : popups)
    DestroyMenuTree(p, depth + 1);
}

} // namespace win16::menu

namespace {

// Finds an item by position or by command (also inside submenus).
struct ItemRef {
  Menu *menu   = nullptr;
  size_t index = 0;
};

// By command this is a depth-first search in item order, so the menu returned may be a submenu of
// h. An MF_POPUP item is entered, not compared, because its id is a submenu handle and could equal
// a command by chance. A null menu in the result means nothing was found.
ItemRef FindItem(HMENU h, UINT position, UINT flags, int depth = 0) {
  Menu *m = FindMenu(h);
  // The depth limit ends the search in a menu that contains itself.
  if (!m || depth > 16)
    return {};
  if (flags & MF_BYPOSITION) {
    if (position < m->items.size())
      return {m, position};
    return {};
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem &it = m->items[i];
    if (it.flags & MF_POPUP) {
      ItemRef sub = FindItem((HMENU)it.id, position, flags, depth + 1);
      if (sub.menu)
        return sub;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == position) {
      return {m, i};
    }
  }
  return {};
}

MenuItem MakeItem(UINT flags, UINT id, LPCSTR text) {
  MenuItem item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR |
                        MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK);
  item.id    = (flags & MF_SEPARATOR) ? 0 : id;
  // For MF_BITMAP and MF_OWNERDRAW the pointer need not be a string, so it is not read. Those two
  // bits are not kept in item.flags either.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
    item.text = text;
  return item;
}

// DeleteMenu and RemoveMenu: the item goes; destroy: its submenu too.
BOOL TakeOut(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroy) {
  ItemRef ref = FindItem(hMenu, uPosition, uFlags);
  if (!ref.menu)
    return FALSE;
  // Copied, because the flags and id are still needed after the erase.
  MenuItem item = ref.menu->items[ref.index];
  ref.menu->items.erase(ref.menu->items.begin() + (long)ref.index);
  if (destroy && (item.flags & MF_POPUP))
    DestroyMenuTree((HMENU)item.id);
  return TRUE;
}

} // namespace

// ------------------------------------------------------------ public calls

HMENU CreatePopupMenu(void) {
  try {
    return NewMenu();
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL DestroyMenu(HMENU hMenu) {
  if (!FindMenu(hMenu))
    return FALSE;
  // Taken out of the per-window table before the menu is freed, so that GetSystemMenu does not
  // hand out a dead handle.
  ForgetSystemMenuHandle(hMenu);
  DestroyMenuTree(hMenu);
  return TRUE;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem) {
  try {
    Menu *m = FindMenu(hMenu);
    if (!m)
      return FALSE;
    m->items.push_back(MakeItem(uFlags, uIDNewItem, lpNewItem));
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT uIDNewItem,
                LPCSTR lpNewItem) {
  try {
    Menu *m = FindMenu(hMenu);
    if (!m)
      return FALSE;
    MenuItem item = MakeItem(uFlags, uIDNewItem, lpNewItem);
    if (uFlags & MF_BYPOSITION) {
      // A position past the end appends: 0xFFFF on a menu of three items inserts at 3.
      size_t at = std::min<size_t>(uPosition, m->items.size());
      m->items.insert(m->items.begin() + (long)at, item);
      return TRUE;
    }
    // The new item goes in front of the one found, in whichever submenu holds it.
    ItemRef ref = FindItem(hMenu, uPosition, MF_BYCOMMAND);
    if (!ref.menu)
      return FALSE;
    ref.menu->items.insert(ref.menu->items.begin() + (long)ref.index, item);
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return TakeOut(hMenu, uPosition, uFlags, true);
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return TakeOut(hMenu, uPosition, uFlags, false);
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  ItemRef ref = FindItem(hMenu, uIDEnableItem, uEnable);
  if (!ref.menu)
    return -1;
  MenuItem &item = ref.menu->items[ref.index];
  // uEnable carries both the way to look up the item and its new state. The result is the old
  // state, 0 for an enabled item, which keeps it apart from the -1 of a missing one.
  UINT previous  = item.flags & (MF_GRAYED | MF_DISABLED);
  item.flags     = (item.flags & ~(UINT)(MF_GRAYED | MF_DISABLED)) |
               (uEnable & (MF_GRAYED | MF_DISABLED));
  return (BOOL)previous;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  ItemRef ref = FindItem(hMenu, uIDCheckItem, uCheck);
  if (!ref.menu)
    return (DWORD)-1;
  MenuItem &item = ref.menu->items[ref.index];
  DWORD previous = item.flags & MF_CHECKED;
  item.flags     = (item.flags & ~(UINT)MF_CHECKED) | (uCheck & MF_CHECKED);
  return previous;
}

int GetMenuItemCount(HMENU hMenu) {
  Menu *m = FindMenu(hMenu);
  return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  Menu *m = FindMenu(hMenu);
  if (!m || nPos < 0 || nPos >= (int)m->items.size())
    return 0xFFFF;
  const MenuItem &item = m->items[(size_t)nPos];
  if (item.flags & MF_POPUP)
    return 0xFFFF;
  return item.id;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int nMaxCount,
                  UINT uFlag) {
  // Emptied before the lookup, so the caller's buffer holds a valid string even when no item is
  // found.
  if (lpString && nMaxCount > 0)
    lpString[0] = '\0';
  ItemRef ref = FindItem(hMenu, uIDItem, uFlag);
  if (!ref.menu)
    return 0;
  const std::string &text = ref.menu->items[ref.index].text;
  if (!lpString || nMaxCount <= 0)
    return (int)text.size();
  // One byte is kept for the terminator: "Open" with nMaxCount 3 gives n = 2 and "Op".
  int n = std::min((int)text.size(), nMaxCount - 1);
  memcpy(lpString, text.data(), (size_t)n);
  lpString[n] = '\0';
  return n;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  ItemRef ref = FindItem(hMenu, uId, uFlags);
  if (!ref.menu)
    return 0xFFFF;
  const MenuItem &item = ref.menu->items[ref.index];
  UINT state =
      item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR |
                    MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK);
  if (item.flags & MF_POPUP) {
    int count = GetMenuItemCount((HMENU)item.id);
    // A popup packs its item count above the flags: a greyed popup with three items gives 0x0311.
    // A submenu that no longer exists counts as 0.
    state     = (UINT)(((count < 0 ? 0 : count) & 0xFF) << 8) | (state & 0xFF);
  }
  return state;
}
