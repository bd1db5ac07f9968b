/*
 * win16.h - the public face of our Windows 3.1 stand-in.
 *
 * Declares, in the plain C form of the 16-bit API, every type, constant
 * and call that the engine and the application use. Handles are 16-bit
 * values; wParam is 16 bits; lParam is wide enough to carry a pointer.
 * Everything behind this header lives in platform/ and never lets an
 * exception cross it.
 *
 * One header per library, as the system's own headers are split, each
 * written for this platform: windef.h (types and macros), winbase.h
 * (KERNEL), wingdi.h (GDI), winuser.h (USER), commdlg.h (COMMDLG) and
 * shellapi.h (SHELL). What this platform adds to the 3.1 API is in
 * win16ext.h, which this header includes last, so that a program needs
 * only this one include.
 */
#ifndef WIN16_H
#define WIN16_H

#include "windef.h"

#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"

#include "commdlg.h"
#include "shellapi.h"

#include "win16ext.h"

#endif /* WIN16_H */
