// hooks.cpp - the cross-part hook variables; every one starts null and is
// set by its owner when that part is linked in.
#include "hooks.h"

namespace win16::hooks {

int (*messageBox)(HWND, LPCSTR, LPCSTR, UINT) = nullptr;
void (*deselectEverywhere)(HGDIOBJ)           = nullptr;
void (*trackSystemMenu)(HWND, int, int, bool) = nullptr;
void (*systemPaletteChanged)(HWND)            = nullptr;
bool (*isForegroundWindow)(HWND)              = nullptr;
int (*countWindows)()                         = nullptr;
void (*clipboardSetText)(const char *)        = nullptr;
bool (*clipboardGetText)(char **)             = nullptr;
void (*fileCompleted)(const char *, bool)     = nullptr;
const char *(*fetchFaceFor)(uint32_t)         = nullptr;

} // namespace win16::hooks
