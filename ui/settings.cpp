/*
 * settings.cpp - the settings file: its path, the saved window position
 * and output size, and writing both back.
 *
 * The file is a profile file with the section "Settings" and the keys
 * "WindowPos" (left,top of the restored window as unsigned 16-bit
 * numbers) and "OutputSize" (the index of the output resolution). It
 * lies beside the program, or in the user's configuration folder for a
 * copy installed for all users or one whose folder the user may not
 * write.
 */
#include "vestrola.h"

#include <string.h>

char g_szIniFile[INI_BUFFER_SIZE];

/* TRUE while g_szIniFile names the file in the configuration folder,
 * whose folders SaveSettings makes as needed. */
static BOOL g_bIniInConfig = FALSE;

static const char szSection[]    = "Settings";
static const char szWindowPos[]  = "WindowPos";
static const char szOutputSize[] = "OutputSize";

/* A position that cannot be used; it makes the window come up centred. */
#define NO_POSITION 32767

// A backslash separates folders on Windows only.
static BOOL IsWindowsSlash(char c) {
#ifdef _WIN32
  return c == '\\';
#else
  (void)c;
  return FALSE;
#endif
}

// The program's path with its extension replaced by "INI". Only the last
// component is searched for the '.', so a dot in a folder name
// (/home/u/.local/bin/vestrola) is passed over; a name without an
// extension, or one whose only dot starts it, gets ".INI" appended.
void BuildIniFileName(HINSTANCE hInstance) {
  int n;
  int nName;
  int i;

  // Keep room for ".INI" behind the longest name.
  n = GetModuleFileName(hInstance, g_szIniFile, INI_BUFFER_SIZE - 4);
  if (n < 0)
    n = 0;
  g_szIniFile[n] = '\0';

  for (nName = n; nName > 0; nName--) {
    if (g_szIniFile[nName - 1] == '/' || IsWindowsSlash(g_szIniFile[nName - 1]))
      break;
  }
  for (i = n; i > nName; i--) {
    if (g_szIniFile[i] == '.') {
      lstrcpy(g_szIniFile + i + 1, "INI");
      PlaceIniFile();
      return;
    }
  }
  lstrcpy(g_szIniFile + n, ".INI");
  PlaceIniFile();
}

// Puts the settings file at lpszSub within the user's configuration
// folder; a folder unknown or a path too long keeps none.
static void PlaceInConfigFolder(LPCSTR lpszSub) {
  char szFolder[INI_BUFFER_SIZE];
  int n;

  n = GetUserConfigFolder(szFolder, sizeof szFolder);
  if (n <= 0 || (size_t)n + lstrlen(lpszSub) >= sizeof g_szIniFile) {
    g_szIniFile[0] = '\0'; // nothing is read, and saving fails
    return;
  }
  lstrcpy(g_szIniFile, szFolder);
  lstrcat(g_szIniFile, lpszSub);
  g_bIniInConfig = TRUE;
}

#ifdef _WIN32
// On Windows the settings lie beside the program, as in 3.1, unless its
// folder cannot be written (Program Files): then in the user's
// configuration folder, %APPDATA%\Vestrola\vestrola.INI.
void PlaceIniFile(void) {
  static const char szSub[] = "\\Vestrola\\vestrola.INI";
  char szTemp[INI_BUFFER_SIZE];
  HFILE hf;

  g_bIniInConfig = FALSE;
  hf             = _lcreattemp(g_szIniFile, szTemp);
  if (hf != HFILE_ERROR) {
    _lclose(hf);
    _lremove(szTemp);
    return;
  }
  PlaceInConfigFolder(szSub);
}
#else
// Where the settings live: a copy installed under a system prefix (/usr,
// /usr/local, /opt, /bin, /sbin; the Debian package's is /usr/bin) keeps
// them in the user's configuration folder,
// $XDG_CONFIG_HOME/vestrola/vestrola.INI or ~/.config/..., even for root,
// who may write /usr/bin but whose file there dpkg would not know. Any
// other copy (its build folder, ~/.local/bin) keeps them beside the
// program when the user who runs it may make files in that folder, and
// else in the configuration folder too, so that a copy on a read-only
// medium or in a read-only store still keeps its window's place. A path
// too long keeps none.
static BOOL InSystemPrefix(LPCSTR lpszPath) {
  static const char *const aszPrefix[] = {"/usr/", "/opt/", "/bin/", "/sbin/"};
  size_t i;

  for (i = 0; i < sizeof aszPrefix / sizeof aszPrefix[0]; i++) {
    if (strncmp(lpszPath, aszPrefix[i], strlen(aszPrefix[i])) == 0)
      return TRUE;
  }
  return FALSE;
}

// Whether the folder of g_szIniFile takes new files; a name with no
// folder in it (the program's path unknown) says nothing of one.
static BOOL BesideIsWritable(void) {
  char szFolder[INI_BUFFER_SIZE];
  int nSlash;
  int i;

  nSlash = -1;
  for (i = 0; g_szIniFile[i]; i++) {
    if (g_szIniFile[i] == '/')
      nSlash = i;
  }
  if (nSlash < 0)
    return FALSE;
  lstrcpy(szFolder, g_szIniFile);
  szFolder[nSlash == 0 ? 1 : nSlash] = '\0';
  return IsFolderWritable(szFolder);
}

void PlaceIniFile(void) {
  static const char szSub[] = "/vestrola/vestrola.INI";

  g_bIniInConfig = FALSE;
  if (!InSystemPrefix(g_szIniFile) && BesideIsWritable())
    return;

  PlaceInConfigFolder(szSub);
}
#endif

// Makes the folders of the settings file in the configuration folder
// that do not exist yet, private to the user as such folders are; a link
// planted on the way by another user is not followed.
static void MakeIniFolders(void) {
  char szPath[INI_BUFFER_SIZE];
  LPSTR lpszSlash;

  lstrcpy(szPath, g_szIniFile);
  lpszSlash = strrchr(szPath, '/');
#ifdef _WIN32
  LPSTR lpszBack = strrchr(szPath, '\\');
  if (lpszBack && (!lpszSlash || lpszBack > lpszSlash))
    lpszSlash = lpszBack;
#endif
  if (lpszSlash == NULL || lpszSlash == szPath)
    return;
  *lpszSlash = '\0';
  _lmkdir(szPath, 0700); // a failure shows as the save's own
}

// One "%u" field: blanks skipped, then decimal digits, kept as the low
// 16 bits as a 16-bit scan would. FALSE when no digit stands there.
static BOOL ScanUnsigned(LPCSTR *lplpsz, WORD *lpw) {
  LPCSTR p;
  WORD w;

  p = *lplpsz;
  while (*p == ' ' || *p == '\t')
    p++;
  if (*p < '0' || *p > '9')
    return FALSE;
  w = 0;
  while (*p >= '0' && *p <= '9')
    w = (WORD)(w * 10 + (*p++ - '0'));
  *lplpsz = p;
  *lpw    = w;
  return TRUE;
}

// Moves the hidden window to its saved place, or centres it when the
// place is of no use: it leaves less than 32 pixels to the screen's right
// or bottom edge (say it was saved on a larger screen), or the caption
// could not be reached to drag the window back. The caption can be
// reached when a piece of its bar, the strip from the window's top edge
// to its client area, at least 32 pixels wide and 8 pixels high lies on
// the screen: the window's right edge stands at least 32 pixels right of
// the screen's left edge, and the strip ends at least 8 pixels below the
// screen's top edge. So a window partly off the left edge, or with a few
// of its top rows above the screen, stays where it was saved. A window
// larger than the screen is not centred past its top or left edge.
void RestoreWindowPos(HWND hwnd) {
  char szBuffer[32];
  LPCSTR p;
  WORD wx, wy;
  int16_t x, y, cx, cy;
  RECT rc;
  POINT ptClient;
  int cxWindow, cyCaptionBar;

  GetPrivateProfileString(szSection, szWindowPos, "32767,32767", szBuffer,
                          sizeof szBuffer, g_szIniFile);

  // "%u,%u": a number that is not there stays NO_POSITION.
  wx = NO_POSITION;
  wy = NO_POSITION;
  p  = szBuffer;
  if (ScanUnsigned(&p, &wx) && *p == ',') {
    p++;
    ScanUnsigned(&p, &wy);
  }
  x = (int16_t)wx;
  y = (int16_t)wy;

  cx = (int16_t)GetSystemMetrics(SM_CXSCREEN);
  cy = (int16_t)GetSystemMetrics(SM_CYSCREEN);

  GetWindowRect(hwnd, &rc);
  ptClient.x = 0;
  ptClient.y = 0;
  ClientToScreen(hwnd, &ptClient);
  cxWindow     = rc.right - rc.left;
  cyCaptionBar = ptClient.y - rc.top;

  if (x > cx - 32 || y > cy - 32 || x + cxWindow < 32 || y + cyCaptionBar < 8) {
    x = (int16_t)((int16_t)(cx - (rc.right - rc.left)) >> 1);
    y = (int16_t)((int16_t)(cy - (rc.bottom - rc.top)) >> 1);
    // A window larger than the screen stands at its top left corner, with
    // the caption and the system-menu box on it; so no place that
    // centring made is ever off the screen, nor saved as such.
    if (x < 0)
      x = 0;
    if (y < 0)
      y = 0;
  }

  SetWindowPos(hwnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// 4 or more, read unsigned, is "Screen Size".
int16_t ReadOutputSize(void) {
  UINT v;

  v = GetPrivateProfileInt(szSection, szOutputSize, OUTPUT_SIZE_SCREEN,
                           g_szIniFile);
  if (v >= OUTPUT_SIZE_SCREEN)
    v = OUTPUT_SIZE_SCREEN;
  return (int16_t)v;
}

// The restored rectangle is stored, so a minimized window keeps the place
// it will have when restored, not its icon's.
void SaveSettings(HWND hwnd) {
  WINDOWPLACEMENT wp;
  char szBuffer[32];

  wp.length = sizeof wp;
  GetWindowPlacement(hwnd, &wp);

  if (g_bIniInConfig)
    MakeIniFolders();

  wsprintf(szBuffer, "%u,%u", (UINT)(WORD)wp.rcNormalPosition.left,
           (UINT)(WORD)wp.rcNormalPosition.top);
  WritePrivateProfileString(szSection, szWindowPos, szBuffer, g_szIniFile);

  wsprintf(szBuffer, "%d", (int)g_nOutputSize);
  WritePrivateProfileString(szSection, szOutputSize, szBuffer, g_szIniFile);
}
