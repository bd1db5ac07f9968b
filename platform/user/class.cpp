// class.cpp - window classes: RegisterClass, UnregisterClass,
// GetClassInfo, GetClassName.
//
// Other parts register their control classes from static initializers,
// before main() and before any display runs, so the table is a
// function-local static. A class registered with hInstance 0 is a system
// class that every instance sees.
#include "user/wnd.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace win16::user {

std::vector<std::unique_ptr<WndClass>> &Classes() {
  static std::vector<std::unique_ptr<WndClass>> classes;
  return classes;
}

static std::string ClassKey(LPCSTR name) {
  if (!name)
    return {};
  if (IS_INTRESOURCE(name))
    return "#" + std::to_string((uintptr_t)name);
  return name;
}

// An instance's own class first, then the system classes.
WndClass *FindClass(LPCSTR name, HINSTANCE hInstance) {
  std::string key = ClassKey(name);
  if (key.empty())
    return nullptr;
  WndClass *system = nullptr;
  for (auto &c : Classes()) {
    if (strcasecmp(c->name.c_str(), key.c_str()) != 0)
      continue;
    if (c->wc.hInstance == hInstance)
      return c.get();
    if (c->wc.hInstance == 0)
      system = c.get();
  }
  if (system)
    return system;
  // Windows lets any instance use another module's class when it names
  // it; we have one module per process, so fall back to any match.
  for (auto &c : Classes())
    if (strcasecmp(c->name.c_str(), key.c_str()) == 0)
      return c.get();
  return nullptr;
}

void SetSystemClassCursor(const char *className, LPCSTR cursor) {
  if (WndClass *c = FindClass(className, 0))
    c->stockCursor = cursor;
}

HCURSOR ClassCursor(WndClass *c) {
  if (!c->wc.hCursor && c->stockCursor)
    c->wc.hCursor = LoadCursor(0, c->stockCursor);
  return c->wc.hCursor;
}

} // namespace win16::user

using namespace win16::user;

ATOM RegisterClass(const WNDCLASS *lpWndClass) {
  if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName)
    return 0;
  if (lpWndClass->cbClsExtra < 0 || lpWndClass->cbWndExtra < 0 ||
      lpWndClass->cbClsExtra > 0x7FFF || lpWndClass->cbWndExtra > 0x7FFF)
    return 0;
  std::string key = ClassKey(lpWndClass->lpszClassName);
  for (auto &c : Classes())
    if (c->wc.hInstance == lpWndClass->hInstance &&
        strcasecmp(c->name.c_str(), key.c_str()) == 0)
      return 0; // already registered by this instance
  try {
    auto c  = std::make_unique<WndClass>();
    c->name = key;
    c->wc   = *lpWndClass;
    if (lpWndClass->lpszMenuName && !IS_INTRESOURCE(lpWndClass->lpszMenuName))
      c->menuName = lpWndClass->lpszMenuName;
    c->wc.lpszMenuName  = IS_INTRESOURCE(lpWndClass->lpszMenuName)
                              ? lpWndClass->lpszMenuName
                              : nullptr;
    c->wc.lpszClassName = nullptr; // set below, after the move
    c->classExtra.assign(size_t(lpWndClass->cbClsExtra), 0);
    Classes().push_back(std::move(c));
    WndClass *added         = Classes().back().get();
    added->wc.lpszClassName = added->name.c_str();
    if (!added->menuName.empty())
      added->wc.lpszMenuName = added->menuName.c_str();
    return ATOM(0xC000 + Classes().size() - 1);
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance) {
  std::string key = ClassKey(lpClassName);
  auto &v         = Classes();
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i]->wc.hInstance != hInstance ||
        strcasecmp(v[i]->name.c_str(), key.c_str()) != 0)
      continue;
    for (auto &w : S().windows)
      if (w.second->cls == v[i].get())
        return FALSE; // still in use
    v.erase(v.begin() + long(i));
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName,
                  LPWNDCLASS lpWndClass) {
  WndClass *c = FindClass(lpClassName, hInstance);
  if (!c || !lpWndClass)
    return FALSE;
  ClassCursor(c);
  *lpWndClass = c->wc;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR lpClassName, int nMaxCount) {
  Window *w = W(hwnd);
  if (!w || !lpClassName || nMaxCount <= 0)
    return 0;
  size_t n = std::min(w->cls->name.size(), size_t(nMaxCount - 1));
  memcpy(lpClassName, w->cls->name.data(), n);
  lpClassName[n] = 0;
  return int(n);
}
