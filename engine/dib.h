/*
 * dib.h - the bitmap engine: the image record, its result codes and
 * their texts, and the reader, resampler and writer of BMP files.
 *
 * A picture is held as a device-independent bitmap in three handles:
 * the 1064-byte header block (BITMAPINFOHEADER and room for 256 RGBQUAD
 * entries), the pixel block (bottom row first, rows padded to the row
 * stride) and the palette to realise before drawing it.
 */
#ifndef DIB_H
#define DIB_H

#include "win16.h"

typedef struct tagDIBIMAGE {
  HGLOBAL hInfo;     /* header block: BITMAPINFO, always 1064 bytes */
  HGLOBAL hBits;     /* pixel block: biSizeImage bytes */
  HPALETTE hPalette; /* palette of the colour table, or DEFAULT_PALETTE */
} DIBIMAGE;

/* Result codes of ReadDIBFile and WriteScaledDIBFile. */
#define DIB_OK 0
#define DIB_ERR_OPEN 1
#define DIB_ERR_READ 2
#define DIB_ERR_EOF 3
#define DIB_ERR_NOTDIB 4
#define DIB_ERR_COMPRESSED 5
#define DIB_ERR_MEMORY 6
#define DIB_ERR_CREATE 7
#define DIB_ERR_WRITE 8
#define DIB_ERR_DISKFULL 9
#define DIB_ERR_SIZE 10
#define DIB_ERR_COUNT 11 /* entries of g_szErrorText */

/* Size of the header block: the 40-byte header and 256 RGBQUAD entries. */
#define DIB_INFO_SIZE 1064
/* Pixel blocks go to and from files in pieces of at most this many bytes. */
#define DIB_CHUNK_SIZE 32768u

/* The largest picture the resampler works on: 1 to 32767 pixels across
 * and down, and rows of at most 65532 bytes. */
#define DIB_MAX_DIMENSION 32767
#define DIB_MAX_STRIDE 65532

/* Entry 0 is the caption "Error" of every error box; entry n the text of
 * result code n. */
extern const char *const g_szErrorText[DIB_ERR_COUNT];
/* The box that ReadDIBFile shows itself when the pixel data ends early. */
extern const char g_szWarningCaption[];
extern const char g_szWarningText[];

/* The main window's one picture; its handles are valid only while
 * g_bImageLoaded is non-zero. */
extern DIBIMAGE g_Image;
extern WORD g_bImageLoaded;

/* Releases g_Image if it is loaded and clears the flag. */
void FreeDIB(void);

/* Bytes per pixel row: a multiple of 4, on 32-bit signed integers. */
LONG DIBRowStride(LONG lWidth, WORD wBitCount);

/* TRUE when a picture of this size is one the resampler can take: 1 to
 * 32767 pixels across and down, rows of at most 65532 bytes. */
BOOL DIBSizeInRange(LONG lWidth, LONG lHeight, WORD wBitCount);

/* Loads a BMP file: uncompressed, RLE8 or RLE4, with a core, 40-byte, V4
 * or V5 header; lpImage is written only on DIB_OK, and then always holds
 * a plain bottom-up picture. hwndOwner owns the warning box for pixel
 * data that ends early. */
WORD ReadDIBFile(HWND hwndOwner, LPCSTR lpszPath, DIBIMAGE *lpImage);

/* Decodes an RLE8 (wBitCount 8) or RLE4 (4) stream read from hFile's
 * current place to its end into lpBits, a zero-filled bottom-up block of
 * lWidth x lHeight pixels. DIB_OK once the stream has ended the picture,
 * DIB_ERR_EOF when it runs out first, DIB_ERR_READ or DIB_ERR_MEMORY;
 * what was decoded stays in the block in every case. */
WORD DecodeRLEBits(HFILE hFile, LPBYTE lpBits, LONG lWidth, LONG lHeight,
                   WORD wBitCount);

/* Resamples pixel rows by nearest neighbour. lpDest must be zero-filled
 * and hold destination stride x wDestHeight bytes. Sizes from 1 to 32767
 * and rows of at most 65532 bytes only; the writer sees to that. Returns
 * DIB_OK, or DIB_ERR_MEMORY when its column map cannot be allocated;
 * lpDest is then untouched. */
WORD ScaleDIBBits(LPBYTE lpDest, WORD wDestWidth, WORD wDestHeight,
                  const BYTE *lpSrc, WORD wSrcWidth, WORD wSrcHeight,
                  WORD wBitCount);
/* The column map: for each of the wDestWidth destination columns, the
 * byte offset of its source pixel in a row; at 1 and 4 bits, in the row
 * unpacked to one byte per pixel. */
void MapDIBColumns(DWORD *lpColumnMap, WORD wDestWidth, WORD wSrcWidth,
                   WORD wBitCount, WORD wWholeAcross, DWORD dwFractionAcross);
/* A block of 16 destination pixels at 1, 4 or 8 bits, gathered from the
 * packed source row in one step where the processor has the vector
 * instructions for it: the 16-byte window of the source row the block
 * reads, and for each pixel its byte in the window and its bit (a mask)
 * or nibble (0xFF for the high one; nothing at 8 bits). A block the window
 * cannot hold, or the row's last one when it is not full, is gathered pixel by
 * pixel. */
typedef struct tagDIBBLOCK {
  WORD wSrcByte; /* the window's first byte in the source row */
  WORD wVector;  /* 1: gathered in one step; 0: pixel by pixel */
  BYTE index[16];
  BYTE select[16];
} DIBBLOCK;
/* Blocks needed for a row of wDestWidth pixels. */
#define DIB_BLOCK_COUNT(wDestWidth) (((DWORD)(wDestWidth) + 15) / 16)
/* Fills the blocks of a row from its column map; FALSE (and nothing
 * filled) at 24 bits or where the processor lacks the vector
 * instructions: the row is then gathered without blocks. */
BOOL MapDIBBlocks(DIBBLOCK *lpBlocks, const DWORD *lpColumnMap, WORD wDestWidth,
                  WORD wSrcWidth, WORD wBitCount);
/* Fills one zero-filled destination row through the column map. At 1,
 * 4 and 8 bits it gathers through lpBlocks when they are given; else the
 * source row is first unpacked into lpPixels, room for wSrcWidth bytes
 * rounded up to a multiple of 8. */
void ScaleDIBRow(LPBYTE lpDestRow, WORD wDestWidth, const BYTE *lpSrcRow,
                 WORD wSrcWidth, const DWORD *lpColumnMap, LPBYTE lpPixels,
                 const DIBBLOCK *lpBlocks, WORD wBitCount);
void CopyDIBPixel(LPBYTE lpDestRow, DWORD dwDestBit, const BYTE *lpSrcRow,
                  DWORD dwSrcBit, WORD wBitCount);

/* The split of destination size / source size into a whole factor and a
 * fraction in millionths, as ScaleDIBBits makes it. */
void SplitScaleRatio(WORD wDestSize, WORD wSrcSize, WORD *lpwWhole,
                     DWORD *lpdwFraction);

/* Writes lpImage resampled to lWidth x lHeight as a new BMP file. */
WORD WriteScaledDIBFile(LPCSTR lpszPath, const DIBIMAGE *lpImage, LONG lWidth,
                        LONG lHeight);

#endif /* DIB_H */
