/*
 * windef.h - the types every library shares: integers of the 16-bit API,
 * handles, the calling-convention words, the packing macros, POINT, SIZE
 * and RECT.
 */
#ifndef WIN16_WINDEF_H
#define WIN16_WINDEF_H

#include <stddef.h>
#include <stdint.h>

/* ---------------------------------------------------------------- types */

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t UINT; /* 16 bits, as on the system we stand in for */
typedef int BOOL;
typedef uint16_t WPARAM;
typedef intptr_t LPARAM; /* 32 bits on Win16; wide enough for a pointer here */
typedef intptr_t LRESULT;
typedef uint32_t COLORREF;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef void *LPVOID;
typedef BYTE *LPBYTE;
typedef WORD ATOM;

#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

typedef uint16_t HANDLE; /* every handle is a 16-bit value */
typedef HANDLE HWND;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HPALETTE;
typedef HANDLE HRGN;
typedef HANDLE HGLOBAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HMENU;
typedef HANDLE HRSRC;
typedef int HFILE;

/* The application's own window procedure is named WNDPROC, so the type of
 * a window procedure pointer gets another name here. */
typedef LRESULT (*WNDPROCPTR)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*FARPROC)(void);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);

#define LOWORD(l) ((WORD)((uintptr_t)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((uintptr_t)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)(DWORD)MAKELONG(lo, hi))
#define RGB(r, g, b)                                                           \
  ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) |                         \
              (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))

typedef struct tagPOINT {
  int16_t x;
  int16_t y;
} POINT, *LPPOINT;

/* The point in the low 32 bits of an lParam: x low word, y high word. */
static inline POINT MAKEPOINT(LPARAM l) {
  POINT pt;
  pt.x = (int16_t)LOWORD(l);
  pt.y = (int16_t)HIWORD(l);
  return pt;
}

typedef struct tagSIZE {
  int16_t cx;
  int16_t cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
} RECT, *LPRECT;
typedef const RECT *LPCRECT;

#endif /* WIN16_WINDEF_H */
