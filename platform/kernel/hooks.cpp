// hooks.cpp - the cross-part hook variables; every one starts null and is
// set by its owner when that part is linked in.
#include "hooks.h"

namespace win16::hooks {

int (*messageBox)(HWND, LPCSTR, LPCSTR, UINT) = nullptr;
void (*deselectEverywhere)(HGDIOBJ)           = nullptr;
int (*countWindows)()                         = nullptr;
void (*fileCompleted)(const char *, bool)     = nullptr;
bool (*writeKept)(int)                        = nullptr;
const char *(*fetchFaceFor)(uint32_t)         = nullptr;
void (*bringFaces)()                          = nullptr;

} // namespace win16::hooks
