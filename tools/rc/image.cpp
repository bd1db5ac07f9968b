// image.cpp - the parser's ICON, CURSOR and BITMAP statements: an image
// drawn in the script with a colour table (COLORS) and rows of colour
// keys (PIXELS), and its SIZE, BITS and HOTSPOT.
#include "parser.h"
#include "resources.h"
#include "win16.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>

namespace win16rc {

// Turns an image block drawn as text into an Image with a colour table and one index byte per
// pixel. ParseImage passes each statement to its handler, which stores what it says in an
// ImageDraft and checks only what that statement can show by itself. What depends on several
// statements waits for END, so their order in the block is free. Then ColorTable numbers the
// colours, the size is settled, and the rows are translated key by key.
std::string KindName(int kind) {
  return kind == WIN16_RES_ICON     ? "icon"
         : kind == WIN16_RES_CURSOR ? "cursor"
                                    : "bitmap";
}

// A listed colour: its key in the rows, its value, its line.
struct ColorEntry {
  // One character, though it may take several bytes in UTF-8.
  std::string key;
  bool transparent;
  uint32_t rgb;
  int line;
};

// What the statements of an image block have said so far.
struct ImageDraft {
  Image im;
  // A width of -1 means no SIZE was given, and bits of 0 no BITS; the handlers refuse both as
  // values.
  int width = -1, height = -1, bits = 0;
  bool hasColors = false, hasPixels = false, hasHotspot = false;
  // Kept for the error message, as the hotspot is checked against the size only after END.
  int hotLine = 0;
  std::vector<ColorEntry> colors;
  std::vector<Token> rows;
  Token pixelsAt;
};

namespace {

// Takes exactly six hex digits after an optional 0x: FF8000 and 0xFF8000 give the same value,
// while 0x1234 fails because four digits are left.
bool ParseColor(std::string raw, uint32_t &rgb) {
  if (raw.size() > 2 && raw[0] == '0' && (raw[1] == 'x' || raw[1] == 'X'))
    raw = raw.substr(2);
  if (raw.size() != 6)
    return false;
  rgb = 0;
  for (char ch : raw) {
    // The cast matters: a negative char is outside what isxdigit accepts.
    if (!isxdigit((unsigned char)ch))
      return false;
    rgb = rgb * 16 + (uint32_t)(isdigit((unsigned char)ch)
                                    ? ch - '0'
                                    : tolower((unsigned char)ch) - 'a' + 10);
  }
  return true;
}

// The colour table of im: for a bitmap every listed colour in order,
// padded with black to 2^BITS (bits 0: as few as hold them); for icons
// and cursors the opaque colours. Gives each colour key its index.
std::map<std::string, uint8_t> ColorTable(Image &im,
                                          const std::vector<ColorEntry> &colors,
                                          int bits, const std::string &what,
                                          const Token &at, const Token &end) {
  std::map<std::string, uint8_t> index;
  int opaque = 0;
  for (const ColorEntry &e : colors) {
    if (e.transparent) {
      // A transparent key takes no table entry and does not count towards the colour limits.
      index[e.key] = 0xFF;
      continue;
    }
    // Stops at the 257th opaque colour, whose index would wrap to 0 in a uint8_t.
    if (opaque == 256)
      Fail(at.file, e.line, what + " has more than 256 colours");
    index[e.key] = (uint8_t)opaque++;
    im.colors.push_back(e.rgb);
  }
  // The line of the first colour that does not fit into `limit` entries.
  auto firstExcess = [&](int limit) {
    int n = 0;
    for (const ColorEntry &e : colors)
      if (!e.transparent && ++n > limit)
        return e.line;
    return end.line;
  };
  // Icons and cursors get at least 4 bits, so two colours make a 4-bit icon but a 1-bit bitmap; 17
  // colours need 8 bits in either.
  if (bits == 0)
    bits = im.kind != WIN16_RES_BITMAP ? (opaque <= 16 ? 4 : 8)
           : opaque <= 2               ? 1
           : opaque <= 16              ? 4
                                       : 8;
  // Only a BITS statement can lead here, as a depth chosen above always fits. With BITS 1 and
  // three colours, the error names the line of the third.
  if (opaque > (1 << bits))
    Fail(at.file, firstExcess(1 << bits),
         what + " lists " + std::to_string(opaque) + " colours; BITS " +
             std::to_string(bits) + " allows " + std::to_string(1 << bits));
  // The count was checked above, so this only ever adds entries: five colours at 4 bits become 16.
  if (im.kind == WIN16_RES_BITMAP)
    im.colors.resize((size_t)1 << bits, 0);
  im.bitCount = bits;
  return index;
}

} // namespace

void Parser::ImageSize(ImageDraft &d, const Token &t) {
  d.width = ParseInt16("width", false);
  Expect(',');
  d.height = ParseInt16("height", false);
  // The upper limit keeps an image to 1024 x 1024, or 1,048,576 indices.
  if (d.width < 1 || d.height < 1 || d.width > 1024 || d.height > 1024)
    Error(t, "SIZE must be from 1 to 1024 in each direction");
}

void Parser::ImageBits(ImageDraft &d, const Token &t) {
  d.bits = ParseInt16("BITS", false);
  if (d.bits != 1 && d.bits != 4 && d.bits != 8)
    Error(t, "BITS must be 1, 4 or 8");
}

void Parser::ImageHotspot(ImageDraft &d, const Token &t) {
  if (d.im.kind != WIN16_RES_CURSOR)
    Error(t, "HOTSPOT is only for cursors");
  d.im.hotX = ParseInt16("x", false);
  Expect(',');
  d.im.hotY    = ParseInt16("y", false);
  d.hasHotspot = true;
  // The range cannot be checked yet, as SIZE may still follow.
  d.hotLine    = t.line;
}

// Reads pairs of a quoted key and a colour; the first token in a key's place that is not a string
// ends the list.
void Parser::ImageColors(ImageDraft &d, const Token &t) {
  if (d.hasColors)
    Error(t, "COLORS given twice");
  d.hasColors = true;
  while (Peek().kind == Token::String) {
    Token key = Next();
    Token val = Next();
    ColorEntry e{key.text, false, 0, key.line};
    // Counts characters, not bytes, so an accented letter can be a key.
    if (Utf8Chars(key.text).size() != 1)
      Error(key, "a colour key is one character");
    // A repeated key would otherwise add a second table entry, and its pixels would silently take
    // the later colour.
    for (const ColorEntry &o : d.colors)
      if (o.key == key.text)
        Error(key, "colour key '" + key.text + "' listed twice");
    if (IsKeyword(val, "TRANSPARENT")) {
      if (d.im.kind == WIN16_RES_BITMAP)
        Error(val, "a bitmap has no TRANSPARENT colour");
      e.transparent = true;
    } else if ((val.kind != Token::Number && val.kind != Token::Ident) ||
               !ParseColor(val.text, e.rgb)) {
      // The colour is read from the token's text, so leading zeros count: 0000FF is six digits,
      // whatever its value as a number.
      Error(val, "expected a colour as RRGGBB hex or TRANSPARENT");
    }
    d.colors.push_back(e);
  }
}

void Parser::ImagePixels(ImageDraft &d, const Token &t) {
  if (d.hasPixels)
    Error(t, "PIXELS given twice");
  d.hasPixels = true;
  d.pixelsAt  = t;
  // The rows are kept as text, since COLORS may come after PIXELS.
  while (Peek().kind == Token::String)
    d.rows.push_back(Next());
}

Image Parser::ParseImage(const std::string &name, int kind, const Token &at) {
  // The statements an image block may hold, in the order the error for
  // any other names them.
  static const struct {
    const char *keyword;
    // The handlers share one signature, so a new statement needs only a handler and a line here;
    // the error text follows from the table.
    void (Parser::*parse)(ImageDraft &, const Token &);
  } kStatements[]        = {{"SIZE", &Parser::ImageSize},
                            {"BITS", &Parser::ImageBits},
                            {"HOTSPOT", &Parser::ImageHotspot},
                            {"COLORS", &Parser::ImageColors},
                            {"PIXELS", &Parser::ImagePixels}};
  const std::string what = KindName(kind) + " '" + name + "'";
  Token begin            = Next();
  if (begin.kind == Token::String)
    Error(begin, "image files are not read: draw the " + KindName(kind) +
                     " with COLORS and PIXELS");
  if (!IsBegin(begin))
    Error(begin, "expected BEGIN");
  ImageDraft d;
  d.im.name  = name;
  d.im.kind  = kind;
  d.pixelsAt = at;
  for (;;) {
    // A copy, because the handler still needs the keyword for its messages after Next has moved
    // on.
    Token t = Peek();
    if (IsEnd(t))
      break;
    Next();
    auto *s =
        std::find_if(std::begin(kStatements), std::end(kStatements),
                     [&](const auto &s) { return IsKeyword(t, s.keyword); });
    if (s != std::end(kStatements)) {
      (this->*s->parse)(d, t);
      continue;
    }
    if (t.kind == Token::End)
      Error(t, "unexpected end of file, expected END");
    std::string expected;
    for (const auto &e : kStatements)
      expected += std::string(expected.empty() ? "" : ", ") + e.keyword;
    Error(t, "expected " + expected + " or END");
  }
  Token end = Next();
  if (!d.hasColors)
    Error(end, what + " has no COLORS");
  if (!d.hasPixels)
    Error(end, what + " has no PIXELS");

  // Must wait for END: the depth and the table's length depend on all the colours and on BITS.
  std::map<std::string, uint8_t> index =
      ColorTable(d.im, d.colors, d.bits, what, at, end);

  // Without SIZE a bitmap is as wide as its first row and as high as its number of rows; an icon
  // or cursor is 32 x 32.
  if (d.width < 0) {
    if (kind == WIN16_RES_BITMAP) {
      if (d.rows.empty())
        Error(d.pixelsAt, what + " has no rows");
      d.width  = (int)Utf8Chars(d.rows[0].text).size();
      d.height = (int)d.rows.size();
      if (d.width < 1 || d.width > 1024 || d.height > 1024)
        Error(d.pixelsAt, what + ": rows must have 1 to 1024 pixels");
    } else {
      d.width = d.height = 32;
    }
  }
  d.im.width  = d.width;
  d.im.height = d.height;
  if ((int)d.rows.size() != d.height)
    Error(d.rows.empty() ? d.pixelsAt : d.rows.back(),
          what + " has " + std::to_string(d.rows.size()) + " rows; SIZE says " +
              std::to_string(d.height));
  for (size_t r = 0; r < d.rows.size(); ++r) {
    std::vector<std::string> chars = Utf8Chars(d.rows[r].text);
    // Needed even when the width came from the first row, as a later row may differ. Rows of equal
    // length let a pixel be found by position alone.
    if ((int)chars.size() != d.width)
      Error(d.rows[r], "row " + std::to_string(r + 1) + " has " +
                           std::to_string(chars.size()) +
                           " pixels; SIZE says " + std::to_string(d.width));
    for (const std::string &ch : chars) {
      auto it = index.find(ch);
      if (it == index.end())
        Error(d.rows[r], "colour key '" + ch + "' in row " +
                             std::to_string(r + 1) + " is not listed");
      // Stored row by row from the first one listed, so pixel x, y is at y * width + x: in a
      // 32-wide image, x 3, y 2 is index 67.
      d.im.indices.push_back(it->second);
    }
  }
  // Counted from 0, so in a 32 x 32 cursor 31 is the last valid coordinate.
  if (d.hasHotspot && (d.im.hotX < 0 || d.im.hotY < 0 || d.im.hotX >= d.width ||
                       d.im.hotY >= d.height))
    Fail(at.file, d.hotLine, "HOTSPOT lies outside the cursor");
  return d.im;
}

} // namespace win16rc
