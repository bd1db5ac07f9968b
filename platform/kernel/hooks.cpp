// hooks.cpp - the hook variables of internal/hooks.h; every one starts
// null and is set by its owner when that part is linked in.
#include "hooks.h"

namespace win16::hooks {

int (*messageBox)(HWND, LPCSTR, LPCSTR, UINT)                       = nullptr;
void (*deselectEverywhere)(HGDIOBJ)                                 = nullptr;
int (*countWindows)()                                               = nullptr;
void (*countGdiObjects)(tagTESTCOUNTS *)                            = nullptr;
void (*fileCompleted)(const char *, bool)                           = nullptr;
bool (*writeKept)(int)                                              = nullptr;
const char *(*fetchFaceFor)(uint32_t)                               = nullptr;
void (*bringFaces)()                                                = nullptr;
bool (*isForegroundWindow)(HWND)                                    = nullptr;
void (*systemPaletteChanged)(HWND)                                  = nullptr;
bool (*dropFiles)(HWND, int, int, const std::vector<std::string> &) = nullptr;
bool (*wouldTakeDrop)(uintptr_t, int, int)                          = nullptr;

} // namespace win16::hooks
