/*
 * wingdi.h - GDI: bitmap and palette structures, pens, brushes, fonts,
 * device contexts and the drawing calls.
 */
#ifndef WIN16_WINGDI_H
#define WIN16_WINGDI_H

#include "windef.h"

/* ------------------------------------------------------ bitmap structures */

#pragma pack(push, 1)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  /* The packing of 1 keeps this field at offset 2, right after the two bytes of bfType, as bitmap
     files store it. With natural alignment it would move to offset 4 and the header would grow
     from 14 to 16 bytes, so a header read or written in one piece would no longer match the file. */
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER; /* 14 bytes */

typedef struct tagBITMAPINFOHEADER {
  /* Both kinds of info header begin with their own size, so a reader can look at this DWORD first:
     40 means this layout, 12 means BITMAPCOREHEADER. */
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  /* In the DIB format, 0 here stands for the full table of the bit depth at 8 bits or fewer, so 4
     bits give 16 colours and 8 bits give 256. Code that sizes a colour table has to turn the 0
     into that count first. */
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER; /* 40 bytes */

/* The older header differs in more than length: width and height are unsigned 16-bit values, and
   the colour table after it is made of 3-byte RGBTRIPLEs, not 4-byte RGBQUADs. */
typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
} BITMAPCOREHEADER; /* 12 bytes */

/* Blue comes first here, while PALETTEENTRY and COLORREF start with red. Colours must therefore be
   moved field by field between them, as a plain memory copy would swap red and blue. */
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE;

/* The one-element array marks where a colour table of varying length starts, so sizeof (44) covers
   a single colour. A 256-colour table needs 40 + 256 * 4 = 1064 bytes. */
typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;
#pragma pack(pop)

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L

/* This describes a bitmap in memory and lies outside the packed block: it holds a pointer and
   plain ints, so its size depends on the build and it is no file layout. */
typedef struct tagBITMAP {
  int bmType;
  int bmWidth;
  int bmHeight;
  int bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  void *bmBits;
} BITMAP;

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY;

/* Allocated with room for palNumEntries entries, of which the declaration counts one: 256 colours
   take 4 + 256 * 4 = 1028 bytes. */
typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

/* ----------------------------------------------------------- GDI objects */

#define LF_FACESIZE 32
typedef struct tagLOGFONT {
  /* By the Windows convention a positive height asks for the cell height, a negative one for the
     character height without internal leading, and 0 for a default size. */
  int16_t lfHeight;
  int16_t lfWidth;
  int16_t lfEscapement;
  int16_t lfOrientation;
  int16_t lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  /* The terminating NUL counts towards the 32 bytes, which leaves 31 for the name itself. */
  char lfFaceName[LF_FACESIZE];
} LOGFONT, *LPLOGFONT;

typedef struct tagTEXTMETRIC {
  int16_t tmHeight;
  int16_t tmAscent;
  int16_t tmDescent;
  int16_t tmInternalLeading;
  int16_t tmExternalLeading;
  int16_t tmAveCharWidth;
  int16_t tmMaxCharWidth;
  int16_t tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int16_t tmOverhang;
  int16_t tmDigitizedAspectX;
  int16_t tmDigitizedAspectY;
} TEXTMETRIC, *LPTEXTMETRIC;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  /* What this means depends on lbStyle: a hatch style for BS_HATCHED, but a handle for the pattern
     styles. A handle fits because handles are 16 bits wide here. */
  int16_t lbHatch;
} LOGBRUSH;

/* Stock objects */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5

#define TRANSPARENT 1
#define OPAQUE 2

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3

/* Each code is one more than its truth table over pen (1100) and destination (1010). XOR gives
   0110, or 6, hence R2_XORPEN is 7; drawing twice with it restores the pixels. */
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

/* The third byte is the truth table of the operation, with pattern 0xF0, source 0xCC and
   destination 0xAA. SRCPAINT is 0xCC | 0xAA = 0xEE, and PATINVERT is 0xF0 ^ 0xAA = 0x5A. */
#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define NOTSRCCOPY 0x00330008L
#define PATCOPY 0x00F00021L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

#define DIB_RGB_COLORS 0
/* With this usage the colour table holds 16-bit indices into the palette selected in the DC, so
   256 entries take 512 bytes instead of 1024. */
#define DIB_PAL_COLORS 1

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
/* The family sits in the high four bits and the pitch in the low ones, so both are combined in
   lfPitchAndFamily: VARIABLE_PITCH | FF_SWISS is 0x22. */
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
/* A bit within the RASTERCAPS value, not an index for GetDeviceCaps. SIZEPALETTE, NUMRESERVED and
   COLORRES mean something only on a device that sets it. */
#define RC_PALETTE 0x0100

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

/* =========================================================== GDI calls */

HGDIOBJ GetStockObject(int fnObject);
/* Returns the object that was selected before. Callers keep it and select it back before they
   delete their own object, since an object must not be deleted while a DC still uses it. */
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject);
BOOL DeleteObject(HGDIOBJ hObject);
int GetObject(HGDIOBJ hObject, int cbBuffer, void *lpObject);
BOOL UnrealizeObject(HGDIOBJ hObject);

HPEN CreatePen(int fnPenStyle, int nWidth, COLORREF crColor);
HBRUSH CreateSolidBrush(COLORREF crColor);
HBRUSH CreatePatternBrush(HBITMAP hbmp);
HFONT CreateFontIndirect(const LOGFONT *lplf);
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT cPlanes, UINT cBitsPerPel,
                     const void *lpvBits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
HPALETTE CreatePalette(const LOGPALETTE *lplgpl);
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT nEntries,
                       PALETTEENTRY *lppe);
UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF crColor);

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int nIndex);

/* Palettes are selected through this call rather than SelectObject, and RealizePalette must follow
   before drawing relies on the new colours. */
HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL bForceBackground);
UINT RealizePalette(HDC hdc);

COLORREF SetBkColor(HDC hdc, COLORREF crColor);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF crColor);
COLORREF GetTextColor(HDC hdc);
int SetBkMode(HDC hdc, int iBkMode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int fnDrawMode);
DWORD SetBrushOrg(HDC hdc, int nXOrg, int nYOrg); /* screen pixels */
DWORD GetBrushOrg(HDC hdc);
int SetStretchBltMode(HDC hdc, int iStretchMode);
int GetStretchBltMode(HDC hdc);

DWORD MoveTo(HDC hdc, int x, int y); /* returns the previous position */
BOOL LineTo(HDC hdc, int x, int y);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF crColor);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD dwRop);
BOOL BitBlt(HDC hdcDest, int x, int y, int cx, int cy, HDC hdcSrc, int xSrc,
            int ySrc, DWORD dwRop);
int StretchDIBits(HDC hdc, int XDest, int YDest, int nDestWidth,
                  int nDestHeight, int XSrc, int YSrc, int nSrcWidth,
                  int nSrcHeight, const void *lpBits,
                  const BITMAPINFO *lpBitsInfo, UINT iUsage, DWORD dwRop);
int SetDIBitsToDevice(HDC hdc, int XDest, int YDest, int cx, int cy, int XSrc,
                      int YSrc, UINT uStartScan, UINT cScanLines,
                      const void *lpvBits, const BITMAPINFO *lpbmi,
                      UINT fuColorUse);

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT lprc);

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int cbString);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT fuOptions, LPCRECT lprc,
                LPCSTR lpString, UINT cbCount, const int16_t *lpDx);
DWORD GetTextExtent(HDC hdc, LPCSTR lpString, int cbString); /* cx | cy<<16 */
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm);
int GetTextFace(HDC hdc, int nCount, LPSTR lpFaceName);

/* Region results */
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#endif /* WIN16_WINGDI_H */
