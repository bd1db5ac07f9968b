/*
 * winbase.h - KERNEL: files, global memory, the module, profiles, ticks
 * and strings, and the program's entry point.
 */
#ifndef WIN16_WINBASE_H
#define WIN16_WINBASE_H

#include "windef.h"

/* ----------------------------------------------------------------- files */

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define HFILE_ERROR ((HFILE)-1)

/* -------------------------------------------------------- global memory */

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

/* ======================================================== KERNEL calls */

HFILE _lopen(LPCSTR lpPathName, int iReadWrite);
HFILE _lcreat(LPCSTR lpPathName, int iAttribute);
UINT _lread(HFILE hFile, void *lpBuffer, UINT uBytes);
UINT _lwrite(HFILE hFile, const void *lpBuffer, UINT uBytes);
/* A write of a 32-bit count: the count written, below the one asked for
 * when the disk is full, or HFILE_ERROR (-1) on an error. */
LONG _hwrite(HFILE hFile, const void *lpBuffer, LONG lBytes);
LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin);
HFILE _lclose(HFILE hFile);

HGLOBAL GlobalAlloc(UINT uFlags, DWORD dwBytes);
void *GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
HGLOBAL GlobalFree(HGLOBAL hMem); /* 0 on success, hMem on failure */
DWORD GlobalSize(HGLOBAL hMem);
UINT GlobalFlags(HGLOBAL hMem); /* low byte: the lock count */

int GetModuleFileName(HINSTANCE hInstance, LPSTR lpFilename, int nSize);

int GetPrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault,
                            LPSTR lpReturned, int nSize, LPCSTR lpFileName);
UINT GetPrivateProfileInt(LPCSTR lpSection, LPCSTR lpKey, int nDefault,
                          LPCSTR lpFileName);
BOOL WritePrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString,
                               LPCSTR lpFileName);

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance);
void FreeProcInstance(FARPROC lpProc);

DWORD GetTickCount(void);

/* ------------------------------------------------------------ strings */

LPSTR lstrcpy(LPSTR lpDest, LPCSTR lpSrc);
LPSTR lstrcat(LPSTR lpDest, LPCSTR lpSrc);
int lstrlen(LPCSTR lpString);
int lstrcmpi(LPCSTR a, LPCSTR b);

/* ================================================ the program's entry */

/* Written by the application; the platform's main() calls it with the
 * module's instance handle, 0 for hPrevInstance (every running copy is a
 * process of its own), the command line and SW_SHOWNORMAL. */
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance,
                   LPSTR lpCmdLine, int nCmdShow);

#endif /* WIN16_WINBASE_H */
