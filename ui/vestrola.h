/*
 * vestrola.h - Vestrola's main-window state and the functions that its
 * window procedure, commands, painting, settings, file dialogs and About
 * box share.
 */
#ifndef VESTROLA_H
#define VESTROLA_H

#include "dib.h"
#include "resource.h"
#include "win16.h"

/* Path buffers hold any path the platform's file calls accept; a path
 * that does not fit makes the file dialog fail, like Cancel. */
#define PATH_BUFFER_SIZE WIN16_MAX_PATH

/* The label holds a file's name, as long as a path buffer allows, and
 * " (%u x %u)" with two five-digit numbers. */
#define LABEL_BUFFER_SIZE (PATH_BUFFER_SIZE + 16)

/* The settings file's path: the program's path with ".INI" behind its
 * name, so it needs room for four more characters. */
#define INI_BUFFER_SIZE (WIN16_MAX_PATH + 4)

/* One output resolution, in pixels. */
typedef struct tagOUTPUTSIZE {
  LONG cx;
  LONG cy;
} OUTPUTSIZE;

#define OUTPUT_SIZE_COUNT 5
#define OUTPUT_SIZE_SCREEN 4 /* the entry filled from the screen size */

/* ------------------------------------------------------- winmain.cpp */

extern HINSTANCE g_hInstance;
extern HBRUSH g_hbrBackground;
extern RECT g_rcPreviewFrame;
extern RECT g_rcResFrame;
extern RECT g_rcImage;

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void InitMainDialog(HWND hDlg);
void GetControlRect(HWND hDlg, int nID, LPRECT lpRect, BOOL bDestroy);

/* ------------------------------------------------------ commands.cpp */

extern int16_t g_nOutputSize;
extern OUTPUTSIZE g_OutputSizes[OUTPUT_SIZE_COUNT];

/* Handles WM_COMMAND; FALSE when the ID belongs to DefDlgProc. */
BOOL DoCommand(HWND hwnd, WPARAM wParam);
void SelectBitmap(HWND hwnd);
/* Loads a file as "Select Bitmap" does once a name is chosen: the label,
 * the button, the preview and the error boxes. The path is shorter than
 * PATH_BUFFER_SIZE. */
void LoadBitmapFile(HWND hwnd, LPCSTR lpszPath);
void ShrinkExpand(HWND hwnd);
void ShowResultCode(HWND hwnd, UINT code);
/* The file's name with its extension, as the path spells it. */
LPCSTR GetFileNamePart(LPCSTR lpszPath);
/* "NAME (W x H)" for the label, the name shortened in its middle with
 * "..." where the whole text would not fit the label's one line. */
void BuildLabelText(HWND hwndLabel, LPCSTR lpszName, LPCSTR lpszSize,
                    LPSTR lpszLabel);

/* ------------------------------------------------------- desktop.cpp */

/* Reads the next argument of a command line (split by the rules the
 * platform joined it by) into lpszArg, cut to nSize - 1 characters, and
 * returns where the rest of the line starts; NULL when no argument is
 * left. *lpbFits is FALSE when the argument was cut. */
LPCSTR GetCmdLineArg(LPCSTR lpszLine, LPSTR lpszArg, int nSize, BOOL *lpbFits);
/* The command line's options, seen before any window opens: --help (-h)
 * and --version print their text on standard output, an unknown option
 * is refused on standard error. Returns -1 when the program goes on to
 * its window, otherwise the exit status. "--" ends the options. */
int HandleCmdLineOptions(LPCSTR lpCmdLine);
/* Loads the file the command line names first, if it names one (the
 * argument after a leading "--" when there is one). */
void OpenCmdLineFile(HWND hwnd, LPCSTR lpCmdLine);
/* WM_DROPFILES: loads the first file of the drop and releases it. */
void OpenDroppedFile(HWND hwnd, HDROP hDrop);

/* --------------------------------------------------------- paint.cpp */

void Draw3DFrame(HDC hdc, LPCRECT lpRect);
void PaintMainWindow(HWND hwnd);
LRESULT EraseMainBackground(HWND hwnd, HDC hdc);
/* Both return FALSE when the message belongs to DefDlgProc. */
BOOL QueryNewPalette(HWND hwnd, LRESULT *lpResult);
BOOL PaletteChanged(HWND hwnd, HWND hwndChanger);

/* ------------------------------------------------------ settings.cpp */

extern char g_szIniFile[INI_BUFFER_SIZE];

void BuildIniFileName(HINSTANCE hInstance);
/* Moves g_szIniFile into the user's configuration folder for a copy
 * installed for all users, or one whose folder the user may not write. */
void PlaceIniFile(void);
void RestoreWindowPos(HWND hwnd);
int16_t ReadOutputSize(void);
void SaveSettings(HWND hwnd);

/* ------------------------------------------------------- filedlg.cpp */

extern OPENFILENAME g_ofn;
extern const char g_szFilter[];
extern BOOL g_bFirstOpen;

/* Sets g_ofn's fields that both dialogs share, with these flags. */
void PrepareFileDialog(HWND hwnd, LPSTR lpszFile, int16_t nSize, DWORD dwFlags);
BOOL GetOpenBitmapName(HWND hwnd, LPSTR lpszFile, int16_t nSize);
BOOL GetSaveBitmapName(HWND hwnd, LPSTR lpszFile, int16_t nSize);

/* --------------------------------------------------------- about.cpp */

extern RECT g_rcAboutFrame;
extern HFONT g_hAboutFont;
extern HPEN g_hAboutPen;

BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
void ShowAboutBox(HWND hwnd);
void CenterWindow(HWND hwnd);

#endif /* VESTROLA_H */
