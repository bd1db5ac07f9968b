// text.cpp - TextOut, ExtTextOut, GetTextExtent, GetTextMetrics,
// GetTextFace, DrawText and GrayString, drawn with the glyphs of the
// font mapper (fontmap.cpp). Text is UTF-8; a byte that does not start
// a valid sequence stands for the Latin-1 character of its value.
#include "gdi/fontmap.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace win16;
using namespace win16::gdi;

namespace {

std::u32string DecodeUtf8(const char *s, int n) {
  std::u32string out;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
  int i                  = 0;
  while (i < n) {
    utf8::Sequence q = utf8::Read(p + i, (size_t)(n - i));
    if (!q.WellFormed()) {
      out += static_cast<char32_t>(p[i]);
      ++i;
    } else {
      out += static_cast<char32_t>(q.value);
      i += q.length;
    }
  }
  return out;
}

int Length(LPCSTR s, int n) {
  if (!s)
    return 0;
  return n < 0 ? static_cast<int>(strlen(s)) : n;
}

// One line of text and its layout options.
struct Line {
  std::u32string text;
  std::vector<uint8_t> underline; // per character, for mnemonics
};

int TabWidth(const FontFace &f) {
  return std::max(1, 8 * f.aveWidth);
}

int Advance(FontFace &f, char32_t c, int penX, bool expandTabs) {
  if (c == U'\t' && expandTabs) {
    int tw = TabWidth(f);
    return (penX / tw + 1) * tw - penX;
  }
  return GlyphOf(f, c).advance;
}

int LineWidth(FontFace &f, const std::u32string &t, bool expandTabs) {
  int x = 0;
  for (char32_t c : t)
    x += Advance(f, c, x, expandTabs);
  return x;
}

// The font a line is drawn in: its face's glyphs, and the logical font's
// underline and strike-out.
struct TextFont {
  FontFace &face;
  const LOGFONT &log;
};

// How a line is drawn besides its font, as ExtTextOut and DrawText ask.
struct LineOptions {
  bool opaque       = false;   // the cell filled with the background first
  const IRect *clip = nullptr; // logical; further limits the pixels drawn
  const int16_t *dx = nullptr; // each character's advance, else the font's
  bool expandTabs   = false;   // a tab moves to the next tab stop
};

// Draws a line with its cell's top-left at logical (x, y); its width.
int DrawLine(DrawContext &ctx, const TextFont &font, int x, int y,
             const Line &line, const LineOptions &how) {
  FontFace &f       = font.face;
  const LOGFONT &lf = font.log;
  DrawContext c     = ctx;
  if (how.clip)
    c.clip.Intersect(how.clip->Offset(ctx.ox, ctx.oy));
  int width = 0;
  std::vector<int> pos(line.text.size() + 1, 0);
  for (size_t i = 0; i < line.text.size(); ++i) {
    int adv =
        how.dx ? how.dx[i] : Advance(f, line.text[i], width, how.expandTabs);
    pos[i] = width;
    width += adv;
  }
  pos[line.text.size()] = width;
  int sx = x + ctx.ox, sy = y + ctx.oy;
  if (how.opaque) {
    BrushPainter bg;
    bg.null  = false;
    bg.solid = DeviceColor(ctx.dc, ctx.dc->s.bkColor);
    FillSurfaceRect(c, {sx, sy, sx + width, sy + f.height}, bg, 0xF0);
  }
  uint32_t fg = DeviceColor(ctx.dc, ctx.dc->s.textColor);
  for (size_t i = 0; i < line.text.size(); ++i) {
    char32_t ch = line.text[i];
    if (ch == U'\t' && how.expandTabs)
      continue;
    const Glyph &g = GlyphOf(f, ch);
    int gx = sx + pos[i] + g.left, gy = sy + f.ascent - g.top;
    for (int yy = 0; yy < g.height; ++yy)
      for (int xx = 0; xx < g.width; ++xx)
        if (g.bits[size_t(yy) * g.width + xx])
          PlotPixel(c, gx + xx, gy + yy, fg, R2_COPYPEN);
    bool under =
        lf.lfUnderline || (i < line.underline.size() && line.underline[i]);
    if (under) {
      int uy = sy + std::min(f.ascent + 1, f.height - 1);
      for (int xx = sx + pos[i]; xx < sx + pos[i + 1]; ++xx)
        PlotPixel(c, xx, uy, fg, R2_COPYPEN);
    }
    if (lf.lfStrikeOut) {
      int stY = sy + f.ascent - std::max(1, f.em / 3);
      for (int xx = sx + pos[i]; xx < sx + pos[i + 1]; ++xx)
        PlotPixel(c, xx, stY, fg, R2_COPYPEN);
    }
  }
  return width;
}

} // namespace

// ------------------------------------------------------------------ calls

BOOL ExtTextOut(HDC hdc, int x, int y, UINT fuOptions, LPCRECT lprc,
                LPCSTR lpString, UINT cbCount, const int16_t *lpDx) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  try {
    FontFace *f       = FaceOf(dc);
    const LOGFONT *lf = LogFontOf(dc);
    if (!f || !lf)
      return FALSE;
    DrawContext ctx;
    if (!BeginDraw(hdc, ctx))
      return TRUE;
    IRect rc;
    if (lprc)
      rc = {lprc->left, lprc->top, lprc->right, lprc->bottom};
    if (lprc && (fuOptions & ETO_OPAQUE)) {
      BrushPainter bg;
      bg.null  = false;
      bg.solid = DeviceColor(dc, dc->s.bkColor);
      FillSurfaceRect(ctx, rc.Offset(ctx.ox, ctx.oy), bg, 0xF0);
    }
    Line line;
    line.text = DecodeUtf8(lpString ? lpString : "", lpString ? cbCount : 0);
    // lpDx gives one advance per byte of the string, as on Windows; with
    // UTF-8 the advance of a character is the one at its first byte.
    std::vector<int16_t> dx;
    if (lpDx && lpString) {
      const unsigned char *p =
          reinterpret_cast<const unsigned char *>(lpString);
      int acc = 0;
      for (UINT i = 0; i < cbCount; ++i) {
        acc += lpDx[i];
        bool last = i + 1 == cbCount || (p[i + 1] & 0xC0) != 0x80;
        if (last) {
          dx.push_back(static_cast<int16_t>(acc));
          acc = 0;
        }
      }
      dx.resize(line.text.size(), 0);
    }
    LineOptions how;
    how.opaque = dc->s.bkMode == OPAQUE;
    how.clip   = lprc && (fuOptions & ETO_CLIPPED) ? &rc : nullptr;
    how.dx     = dx.empty() ? nullptr : dx.data();
    DrawLine(ctx, {*f, *lf}, x, y, line, how);
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int cbString) {
  int n = Length(lpString, cbString);
  return ExtTextOut(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(n),
                    nullptr);
}

DWORD GetTextExtent(HDC hdc, LPCSTR lpString, int cbString) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return 0;
  try {
    FontFace *f = FaceOf(dc);
    if (!f)
      return 0;
    std::u32string t =
        DecodeUtf8(lpString ? lpString : "", Length(lpString, cbString));
    int w = LineWidth(*f, t, false);
    return static_cast<DWORD>(MAKELONG(std::min(w, 0x7FFF), f->height));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
  DCObject *dc = FindDC(hdc);
  if (!dc || !tm)
    return FALSE;
  try {
    FontFace *f       = FaceOf(dc);
    const LOGFONT *lf = LogFontOf(dc);
    if (!f || !lf)
      return FALSE;
    *tm           = TEXTMETRIC{};
    tm->tmHeight  = static_cast<int16_t>(f->height);
    tm->tmAscent  = static_cast<int16_t>(f->ascent);
    tm->tmDescent = static_cast<int16_t>(f->descent);
    tm->tmInternalLeading =
        static_cast<int16_t>(std::max(0, f->height - f->em));
    tm->tmExternalLeading = static_cast<int16_t>(f->externalLeading);
    tm->tmAveCharWidth    = static_cast<int16_t>(f->aveWidth);
    tm->tmMaxCharWidth    = static_cast<int16_t>(f->maxWidth);
    tm->tmWeight          = static_cast<int16_t>(f->weight      ? f->weight
                                                 : lf->lfWeight ? lf->lfWeight
                                                                : FW_NORMAL);
    tm->tmItalic          = lf->lfItalic ? 1 : 0;
    tm->tmUnderlined      = lf->lfUnderline ? 1 : 0;
    tm->tmStruckOut       = lf->lfStrikeOut ? 1 : 0;
    tm->tmFirstChar       = static_cast<BYTE>(f->firstChar);
    tm->tmLastChar        = static_cast<BYTE>(f->lastChar);
    tm->tmDefaultChar     = static_cast<BYTE>(f->defaultChar);
    tm->tmBreakChar       = static_cast<BYTE>(f->breakChar);
    // As on Windows, the low bit set means a variable-pitch font; 2 and 4
    // say vector and TrueType, which a raster face is not.
    tm->tmPitchAndFamily   = static_cast<BYTE>(f->family | (f->mono ? 0 : 1) |
                                             (f->raster ? 0 : 0x06));
    tm->tmCharSet          = lf->lfCharSet;
    tm->tmOverhang         = f->embolden ? 1 : 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}

int GetTextFace(HDC hdc, int nCount, LPSTR lpFaceName) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return 0;
  const LOGFONT *lf = LogFontOf(dc);
  if (!lf)
    return 0;
  // The name the font was asked for; an empty name is the system face.
  const char *name = lf->lfFaceName[0] ? lf->lfFaceName : "System";
  int len          = static_cast<int>(strnlen(name, LF_FACESIZE - 1));
  if (!lpFaceName || nCount <= 0)
    return len + 1;
  int n = std::min(len, nCount - 1);
  memcpy(lpFaceName, name, static_cast<size_t>(n));
  lpFaceName[n] = '\0';
  return n;
}

namespace {

// Splits the text into lines, resolving mnemonic prefixes.
std::vector<Line> SplitLines(const std::u32string &in, UINT fmt) {
  std::vector<Line> lines(1);
  bool prefix = !(fmt & DT_NOPREFIX);
  bool single = fmt & DT_SINGLELINE;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c == U'\r')
      continue;
    if (c == U'\n') {
      if (!single)
        lines.emplace_back();
      continue;
    }
    bool under = false;
    if (prefix && c == U'&') {
      if (i + 1 >= in.size())
        break; // a lone '&' at the end is dropped
      c     = in[++i];
      under = c != U'&';
      if (c == U'\n' || c == U'\r') {
        --i;
        continue;
      }
    }
    lines.back().text += c;
    lines.back().underline.push_back(under);
  }
  return lines;
}

// Greedy word wrap: breaks at spaces, and inside a word only when the
// word alone is wider than the line.
std::vector<Line> Wrap(FontFace &f, const Line &line, int maxWidth,
                       bool expandTabs) {
  std::vector<Line> out;
  const std::u32string &t = line.text;
  size_t start            = 0;
  while (true) {
    Line cur;
    if (start >= t.size()) {
      if (out.empty())
        out.push_back(cur);
      break;
    }
    size_t lastBreak = std::string::npos; // index of a space
    int x            = 0;
    size_t i         = start;
    for (; i < t.size(); ++i) {
      int adv = Advance(f, t[i], x, expandTabs);
      if (t[i] == U' ')
        lastBreak = i;
      if (x + adv > maxWidth && t[i] != U' ' && i > start)
        break;
      x += adv;
    }
    size_t end, next;
    if (i >= t.size()) {
      end = next = t.size();
    } else if (lastBreak != std::string::npos && lastBreak > start) {
      end  = lastBreak;
      next = lastBreak + 1;
    } else {
      end = next = i; // a word wider than the line: break inside it
    }
    cur.text.assign(t, start, end - start);
    cur.underline.assign(line.underline.begin() + start,
                         line.underline.begin() + end);
    // Spaces at the end of a broken line are not drawn.
    while (!cur.text.empty() && cur.text.back() == U' ' && end < t.size()) {
      cur.text.pop_back();
      cur.underline.pop_back();
    }
    out.push_back(std::move(cur));
    while (next < t.size() && t[next] == U' ' && next > start)
      ++next;
    start = next;
    if (start >= t.size())
      break;
  }
  return out;
}

} // namespace

int DrawText(HDC hdc, LPCSTR lpString, int nCount, LPRECT lpRect,
             UINT uFormat) {
  DCObject *dc = FindDC(hdc);
  if (!dc || !lpRect)
    return 0;
  try {
    FontFace *f       = FaceOf(dc);
    const LOGFONT *lf = LogFontOf(dc);
    if (!f || !lf)
      return 0;
    bool tabs = uFormat & DT_EXPANDTABS;
    std::u32string text =
        DecodeUtf8(lpString ? lpString : "", Length(lpString, nCount));
    std::vector<Line> lines = SplitLines(text, uFormat);
    int boxW                = lpRect->right - lpRect->left;
    if ((uFormat & DT_WORDBREAK) && !(uFormat & DT_SINGLELINE)) {
      std::vector<Line> wrapped;
      for (const Line &l : lines)
        for (Line &w : Wrap(*f, l, std::max(boxW, 1), tabs))
          wrapped.push_back(std::move(w));
      lines.swap(wrapped);
    }
    int lineH =
        f->height + ((uFormat & DT_EXTERNALLEADING) ? f->externalLeading : 0);
    int total = lineH * static_cast<int>(lines.size());
    int y     = lpRect->top;
    if (uFormat & DT_SINGLELINE) {
      if (uFormat & DT_VCENTER)
        y = lpRect->top + (lpRect->bottom - lpRect->top - lineH) / 2;
      else if (uFormat & DT_BOTTOM)
        y = lpRect->bottom - lineH;
    }
    std::vector<int> widths;
    int maxW = 0;
    for (const Line &l : lines) {
      widths.push_back(LineWidth(*f, l.text, tabs));
      maxW = std::max(maxW, widths.back());
    }
    if (uFormat & DT_CALCRECT) {
      // The rectangle keeps its upper-left corner and takes the text's size.
      lpRect->right  = static_cast<int16_t>(lpRect->left + maxW);
      lpRect->bottom = static_cast<int16_t>(lpRect->top + total);
      return total;
    }
    DrawContext ctx;
    if (!BeginDraw(hdc, ctx))
      return total;
    IRect clip{lpRect->left, lpRect->top, lpRect->right, lpRect->bottom};
    LineOptions how;
    how.opaque     = dc->s.bkMode == OPAQUE;
    how.clip       = (uFormat & DT_NOCLIP) ? nullptr : &clip;
    how.expandTabs = tabs;
    for (size_t i = 0; i < lines.size(); ++i) {
      int x = lpRect->left;
      if (uFormat & DT_CENTER)
        x = lpRect->left + (boxW - widths[i]) / 2;
      else if (uFormat & DT_RIGHT)
        x = lpRect->right - widths[i];
      DrawLine(ctx, {*f, *lf}, x, y + static_cast<int>(i) * lineH, lines[i],
               how);
    }
    if (uFormat & (DT_VCENTER | DT_BOTTOM) && (uFormat & DT_SINGLELINE))
      return y - lpRect->top + total;
    return total;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL GrayString(HDC hdc, HBRUSH, void *lpfnOutput, LPARAM lpData, int nCount,
                int x, int y, int cx, int cy) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  // The gray text colour of the standard colour scheme.
  COLORREF oldText = SetTextColor(hdc, RGB(128, 128, 128));
  int oldMode      = SetBkMode(hdc, TRANSPARENT);
  BOOL ok          = TRUE;
  if (lpfnOutput) {
    using OutputProc = BOOL (*)(HDC, LPARAM, int);
    ok = reinterpret_cast<OutputProc>(lpfnOutput)(hdc, lpData, nCount);
  } else {
    LPCSTR s = reinterpret_cast<LPCSTR>(lpData);
    int n    = nCount == 0 ? Length(s, -1) : Length(s, nCount);
    if (cx > 0 && cy > 0) {
      RECT rc{static_cast<int16_t>(x), static_cast<int16_t>(y),
              static_cast<int16_t>(x + cx), static_cast<int16_t>(y + cy)};
      ok = ExtTextOut(hdc, x, y, ETO_CLIPPED, &rc, s, static_cast<UINT>(n),
                      nullptr);
    } else {
      ok = TextOut(hdc, x, y, s, n);
    }
  }
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, oldText);
  return ok;
}
