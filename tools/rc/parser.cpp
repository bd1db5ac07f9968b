// parser.cpp - the resource compiler's parser: directives (#include of
// headers for their #defines, #define, #undef) where they stand,
// expressions over the known names, and the DIALOG, ICON, CURSOR and
// BITMAP statements, as the compiled model of rc.h.
#include "rc.h"
#include "resources.h"
#include "win16.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace win16rc {

namespace {

// ------------------------------------------------------------ names table

struct Define {
  bool hasValue   = false;
  bool notInteger = false; // a header's #define of something else
  int64_t value   = 0;
  std::string where; // "file:line", for messages about a bad value
};

// The style and ID names a script may use without defining them. The
// brush styles share the BS_ prefix with the button styles; only the
// button styles are listed.
#define NAME(n)                                                                \
  { #n, (int64_t)(n) }
const std::pair<const char *, int64_t> kBuiltinNames[] = {
    NAME(WS_OVERLAPPED),
    NAME(WS_POPUP),
    NAME(WS_CHILD),
    NAME(WS_MINIMIZE),
    NAME(WS_VISIBLE),
    NAME(WS_DISABLED),
    NAME(WS_CLIPSIBLINGS),
    NAME(WS_CLIPCHILDREN),
    NAME(WS_MAXIMIZE),
    NAME(WS_CAPTION),
    NAME(WS_BORDER),
    NAME(WS_DLGFRAME),
    NAME(WS_VSCROLL),
    NAME(WS_HSCROLL),
    NAME(WS_SYSMENU),
    NAME(WS_THICKFRAME),
    NAME(WS_GROUP),
    NAME(WS_TABSTOP),
    NAME(WS_MINIMIZEBOX),
    NAME(WS_MAXIMIZEBOX),
    NAME(WS_OVERLAPPEDWINDOW),
    NAME(WS_POPUPWINDOW),
    NAME(WS_EX_DLGMODALFRAME),
    NAME(WS_EX_NOPARENTNOTIFY),
    NAME(WS_EX_TOPMOST),
    NAME(DS_ABSALIGN),
    NAME(DS_SYSMODAL),
    NAME(DS_LOCALEDIT),
    NAME(DS_SETFONT),
    NAME(DS_MODALFRAME),
    NAME(DS_NOIDLEMSG),
    NAME(SS_LEFT),
    NAME(SS_CENTER),
    NAME(SS_RIGHT),
    NAME(SS_ICON),
    NAME(SS_BLACKRECT),
    NAME(SS_GRAYRECT),
    NAME(SS_WHITERECT),
    NAME(SS_BLACKFRAME),
    NAME(SS_GRAYFRAME),
    NAME(SS_WHITEFRAME),
    NAME(SS_SIMPLE),
    NAME(SS_LEFTNOWORDWRAP),
    NAME(SS_NOPREFIX),
    NAME(BS_PUSHBUTTON),
    NAME(BS_DEFPUSHBUTTON),
    NAME(BS_CHECKBOX),
    NAME(BS_AUTOCHECKBOX),
    NAME(BS_RADIOBUTTON),
    NAME(BS_3STATE),
    NAME(BS_AUTO3STATE),
    NAME(BS_GROUPBOX),
    NAME(BS_USERBUTTON),
    NAME(BS_AUTORADIOBUTTON),
    NAME(BS_OWNERDRAW),
    NAME(BS_LEFTTEXT),
    NAME(ES_LEFT),
    NAME(ES_CENTER),
    NAME(ES_RIGHT),
    NAME(ES_MULTILINE),
    NAME(ES_UPPERCASE),
    NAME(ES_LOWERCASE),
    NAME(ES_PASSWORD),
    NAME(ES_AUTOVSCROLL),
    NAME(ES_AUTOHSCROLL),
    NAME(ES_NOHIDESEL),
    NAME(ES_OEMCONVERT),
    NAME(ES_READONLY),
    NAME(LBS_NOTIFY),
    NAME(LBS_SORT),
    NAME(LBS_NOREDRAW),
    NAME(LBS_MULTIPLESEL),
    NAME(LBS_OWNERDRAWFIXED),
    NAME(LBS_HASSTRINGS),
    NAME(LBS_USETABSTOPS),
    NAME(LBS_NOINTEGRALHEIGHT),
    NAME(LBS_WANTKEYBOARDINPUT),
    NAME(LBS_DISABLENOSCROLL),
    NAME(LBS_STANDARD),
    NAME(CBS_SIMPLE),
    NAME(CBS_DROPDOWN),
    NAME(CBS_DROPDOWNLIST),
    NAME(CBS_AUTOHSCROLL),
    NAME(CBS_SORT),
    NAME(CBS_HASSTRINGS),
    NAME(IDOK),
    NAME(IDCANCEL),
    NAME(IDABORT),
    NAME(IDRETRY),
    NAME(IDIGNORE),
    NAME(IDYES),
    NAME(IDNO),
};
#undef NAME

// Headers that stand for the built-in names above.
bool IsSystemHeader(const std::string &path) {
  std::string base = path.substr(path.find_last_of("/\\") + 1);
  for (char &c : base)
    c = (char)tolower((unsigned char)c);
  return base == "win16.h" || base == "windows.h";
}

// ----------------------------------------------------------------- parser

struct ImageDraft;

class Parser {
public:
  Parser(std::vector<Token> tokens, std::map<std::string, Define> &names)
      : tokens_(std::move(tokens)), names_(names) {}

  void ParseScript(std::vector<Dialog> &dialogs, std::vector<Image> &images);

private:
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int depth_  = 0;
  std::map<std::string, Define> &names_;

  const Token &Peek();
  Token Next() {
    Token t = Peek();
    ++pos_;
    return t;
  }
  [[noreturn]] void Error(const Token &t, const std::string &msg) {
    Fail(t.file, t.line, msg);
  }
  bool IsPunct(const Token &t, char c) {
    return t.kind == Token::Punct && t.text[0] == c;
  }
  bool IsKeyword(const Token &t, const char *kw) {
    return t.kind == Token::Ident && Upper(t.text) == kw;
  }
  void Expect(char c) {
    Token t = Next();
    if (!IsPunct(t, c))
      Error(t, std::string("expected '") + c + "'");
  }
  bool IsBegin(const Token &t) {
    return IsKeyword(t, "BEGIN") || IsPunct(t, '{');
  }
  bool IsEnd(const Token &t) { return IsKeyword(t, "END") || IsPunct(t, '}'); }

  void RunDirective(const Token &t);
  void IncludeHeader(const Token &t, const std::string &path);
  void AddDefine(const std::string &name, const Define &d, const Token &at);

  int64_t ParseExpr(int64_t *cleared = nullptr);
  int64_t ParseTerm(int64_t *cleared);
  int16_t ParseInt16(const char *what, bool allowUnsigned);
  // "x, y, width, height" in dialog units.
  void ParseBox(int16_t &x, int16_t &y, int16_t &cx, int16_t &cy);
  uint32_t ParseStyle(uint32_t defaults);
  std::string ParseString(const char *what);
  std::string ParseName(const char *what);

  Dialog ParseDialog(const std::string &name);
  Control ParseControl(const Token &kw);
  Image ParseImage(const std::string &name, int kind, const Token &at);
  // The statements of an image block, each after its keyword t.
  void ImageSize(ImageDraft &d, const Token &t);
  void ImageBits(ImageDraft &d, const Token &t);
  void ImageHotspot(ImageDraft &d, const Token &t);
  void ImageColors(ImageDraft &d, const Token &t);
  void ImagePixels(ImageDraft &d, const Token &t);
};

const Token &Parser::Peek() {
  // Directives take effect where they stand, between any two tokens.
  while (tokens_[pos_].kind == Token::Directive) {
    Token d = tokens_[pos_++];
    RunDirective(d);
  }
  return tokens_[pos_];
}

void Parser::AddDefine(const std::string &name, const Define &d,
                       const Token &at) {
  auto it = names_.find(name);
  if (it != names_.end() && !it->second.where.empty()) {
    const Define &old = it->second;
    if (old.hasValue != d.hasValue || old.value != d.value)
      Error(at,
            "'" + name + "' redefined (first defined at " + old.where + ")");
  }
  names_[name] = d; // a script's own definition hides a built-in name
}

void Parser::RunDirective(const Token &t) {
  std::vector<Token> rest;
  std::string s    = t.text;
  size_t p         = s.find_first_not_of(" \t");
  size_t q         = p == std::string::npos ? p : s.find_first_of(" \t\"<", p);
  std::string word = p == std::string::npos ? "" : s.substr(p, q - p);
  std::string tail = q == std::string::npos ? "" : s.substr(q);
  if (word == "include") {
    size_t a = tail.find_first_not_of(" \t");
    if (a == std::string::npos || (tail[a] != '"' && tail[a] != '<'))
      Error(t, "expected a file name after #include");
    char close = tail[a] == '"' ? '"' : '>';
    size_t b   = tail.find(close, a + 1);
    if (b == std::string::npos)
      Error(t, "unterminated file name after #include");
    IncludeHeader(t, tail.substr(a + 1, b - a - 1));
  } else if (word == "define") {
    TokenizeLine(tail, t.line, t.file, rest);
    if (rest.empty() || rest[0].kind != Token::Ident)
      Error(t, "expected a name after #define");
    std::string name = rest[0].text;
    Define d;
    d.where = t.file + ":" + std::to_string(t.line);
    if (rest.size() > 1) {
      rest.erase(rest.begin());
      rest.push_back({Token::End, "", t.line, t.file});
      Parser sub(rest, names_);
      d.value    = sub.ParseExpr();
      d.hasValue = true;
      if (sub.Peek().kind != Token::End)
        sub.Error(sub.Peek(),
                  "unexpected text after the value of '" + name + "'");
    }
    AddDefine(name, d, t);
  } else if (word == "pragma") {
    // code_page and the like: scripts are UTF-8 and pass through as such.
  } else {
    Error(t, "unsupported directive '#" + word + "'");
  }
}

// From a header only the #define lines count; a value that is not an
// integer expression is remembered as such, so that using it is an error
// while the rest of the header still serves.
void Parser::IncludeHeader(const Token &t, const std::string &path) {
  if (IsSystemHeader(path))
    return;
  std::string full = path;
  if (path.empty() || path[0] != '/') {
    size_t slash = t.file.find_last_of('/');
    if (slash != std::string::npos)
      full = t.file.substr(0, slash + 1) + path;
  }
  std::string text;
  if (!ReadFile(full, text))
    Error(t, "cannot open include file '" + path + "'");
  std::vector<std::string> lines = SplitLines(StripComments(text, full));
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string &s = lines[k];
    int line             = (int)k + 1;
    size_t p             = s.find_first_not_of(" \t");
    if (p == std::string::npos || s[p] != '#')
      continue;
    p = s.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || s.compare(p, 6, "define") != 0)
      continue;
    p += 6;
    if (p >= s.size() || (s[p] != ' ' && s[p] != '\t'))
      continue;
    p = s.find_first_not_of(" \t", p);
    if (p == std::string::npos || !IsIdentStart(s[p]))
      continue;
    size_t q = p;
    while (q < s.size() && IsIdentChar(s[q]))
      ++q;
    if (q < s.size() && s[q] == '(')
      continue; // a macro with parameters
    std::string name = s.substr(p, q - p);
    Define d;
    d.where           = full + ":" + std::to_string(line);
    std::string value = s.substr(q);
    if (value.find_first_not_of(" \t") != std::string::npos) {
      try {
        std::vector<Token> rest;
        TokenizeLine(value, line, full, rest);
        rest.push_back({Token::End, "", line, full});
        Parser sub(rest, names_);
        d.value    = sub.ParseExpr();
        d.hasValue = sub.Peek().kind == Token::End;
      } catch (const CompileError &) {
        d.hasValue = false;
      }
      d.notInteger = !d.hasValue;
    }
    Token at{Token::Directive, "", line, full};
    AddDefine(name, d, at);
  }
}

bool ParseNumber(const std::string &raw, int64_t &value) {
  std::string s = raw;
  while (!s.empty() && strchr("uUlL", s.back()))
    s.pop_back();
  int base = 10;
  size_t i = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    i    = 2;
  }
  if (i >= s.size())
    return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    int d = isdigit((unsigned char)s[i]) ? s[i] - '0'
            : base == 16 && isxdigit((unsigned char)s[i])
                ? tolower((unsigned char)s[i]) - 'a' + 10
                : -1;
    if (d < 0)
      return false;
    v = v * base + d;
    if (v > 0xFFFFFFFFull)
      return false;
  }
  value = (int64_t)v;
  return true;
}

// expr := term { ('|' | '+' | '-') term }. With `cleared` given, a term
// may be NOT name: its bits are taken away from the result and from the
// statement's default style.
int64_t Parser::ParseExpr(int64_t *cleared) {
  int64_t v = ParseTerm(cleared);
  for (;;) {
    const Token &t = Peek();
    if (IsPunct(t, '|')) {
      Next();
      v |= ParseTerm(cleared);
    } else if (IsPunct(t, '+')) {
      Next();
      v += ParseTerm(cleared);
    } else if (IsPunct(t, '-')) {
      Next();
      v -= ParseTerm(cleared);
    } else {
      break;
    }
    if (v > 0xFFFFFFFFll || v < -0x80000000ll)
      Error(t, "value out of range");
  }
  if (cleared)
    v &= ~*cleared;
  return v;
}

int64_t Parser::ParseTerm(int64_t *cleared) {
  Token t = Next();
  // Nesting is bounded, so that no script can exhaust the stack.
  struct Depth {
    int &d;
    explicit Depth(int &v) : d(v) { ++d; }
    ~Depth() { --d; }
  } depth(depth_);
  if (depth_ > 100)
    Error(t, "expression nested too deeply");
  if (t.kind == Token::Number) {
    int64_t v;
    if (!ParseNumber(t.text, v))
      Error(t, "bad number '" + t.text + "'");
    return v;
  }
  if (IsPunct(t, '-'))
    return -ParseTerm(nullptr);
  if (IsPunct(t, '~'))
    return ~ParseTerm(nullptr) & 0xFFFFFFFFll;
  if (IsPunct(t, '(')) {
    int64_t v = ParseExpr();
    Expect(')');
    return v;
  }
  if (t.kind == Token::Ident) {
    if (cleared && Upper(t.text) == "NOT") {
      *cleared |= ParseTerm(nullptr);
      return 0;
    }
    auto it = names_.find(t.text);
    if (it == names_.end())
      Error(t, "unknown name '" + t.text + "'");
    if (it->second.notInteger)
      Error(t, "'" + t.text + "' (" + it->second.where + ") is not an integer");
    if (!it->second.hasValue)
      Error(t, "'" + t.text + "' has no value");
    return it->second.value;
  }
  if (t.kind == Token::End)
    Error(t, "unexpected end of file, expected a number");
  Error(t, "expected a number");
}

int16_t Parser::ParseInt16(const char *what, bool allowUnsigned) {
  const Token &t = Peek();
  Token at       = t;
  int64_t v      = ParseExpr();
  if (v < -32768 || v > (allowUnsigned ? 65535 : 32767))
    Error(at, std::string(what) + " out of range");
  return (int16_t)(uint16_t)(v & 0xFFFF);
}

void Parser::ParseBox(int16_t &x, int16_t &y, int16_t &cx, int16_t &cy) {
  x = ParseInt16("x", false);
  Expect(',');
  y = ParseInt16("y", false);
  Expect(',');
  cx = ParseInt16("width", false);
  Expect(',');
  cy = ParseInt16("height", false);
}

uint32_t Parser::ParseStyle(uint32_t defaults) {
  int64_t cleared = 0;
  int64_t v       = ParseExpr(&cleared);
  return (uint32_t)(((int64_t)defaults & ~cleared) | v);
}

std::string Parser::ParseString(const char *what) {
  Token t = Next();
  if (t.kind != Token::String)
    Error(t, std::string("expected ") + what + " in quotes");
  return t.text;
}

// A resource name: an identifier, a "quoted" name or a number (a number,
// or an identifier #defined to one, becomes "#n").
std::string Parser::ParseName(const char *what) {
  Token t = Next();
  if (t.kind == Token::String)
    return t.text;
  if (t.kind == Token::Ident) {
    auto it = names_.find(t.text);
    if (it != names_.end() && it->second.hasValue)
      return "#" + std::to_string((uint16_t)it->second.value);
    return t.text;
  }
  if (t.kind == Token::Number) {
    int64_t v;
    if (!ParseNumber(t.text, v) || v > 0xFFFF)
      Error(t, "bad " + std::string(what) + " '" + t.text + "'");
    return "#" + std::to_string(v);
  }
  Error(t, std::string("expected ") + what);
}

std::string KindName(int kind) {
  return kind == WIN16_RES_ICON     ? "icon"
         : kind == WIN16_RES_CURSOR ? "cursor"
                                    : "bitmap";
}

bool EqualNoCase(const std::string &a, const std::string &b) {
  return Upper(a) == Upper(b);
}

void Parser::ParseScript(std::vector<Dialog> &dialogs,
                         std::vector<Image> &images) {
  static const char *const kLoadOptions[] = {
      "DISCARDABLE", "MOVEABLE", "FIXED", "PRELOAD",
      "LOADONCALL",  "PURE",     "IMPURE"};
  while (Peek().kind != Token::End) {
    Token first    = Peek();
    std::string nm = ParseName("a resource name");
    Token kw       = Next();
    if (kw.kind != Token::Ident)
      Error(kw, "expected a resource type after '" + first.text + "'");
    std::string type = Upper(kw.text);
    // Memory options of the original format mean nothing here.
    for (;;) {
      const Token &o = Peek();
      bool known     = false;
      for (const char *opt : kLoadOptions)
        known = known || IsKeyword(o, opt);
      if (!known)
        break;
      Next();
    }
    if (type == "DIALOG") {
      for (const Dialog &d : dialogs)
        if (EqualNoCase(d.name, nm))
          Error(first, "duplicate dialog '" + nm + "'");
      dialogs.push_back(ParseDialog(nm));
    } else if (type == "ICON" || type == "CURSOR" || type == "BITMAP") {
      int kind = type == "ICON"     ? WIN16_RES_ICON
                 : type == "CURSOR" ? WIN16_RES_CURSOR
                                    : WIN16_RES_BITMAP;
      for (const Image &im : images)
        if (im.kind == kind && EqualNoCase(im.name, nm))
          Error(first, "duplicate " + KindName(kind) + " '" + nm + "'");
      images.push_back(ParseImage(nm, kind, kw));
    } else {
      Error(kw, "unknown resource type '" + kw.text + "'");
    }
  }
}

Dialog Parser::ParseDialog(const std::string &name) {
  Dialog d;
  d.name = name;
  ParseBox(d.x, d.y, d.cx, d.cy);
  // As in the original format: without STYLE a bordered popup; CAPTION
  // brings the caption bar and FONT the flag that says a font is given.
  uint32_t style  = WS_POPUP | WS_BORDER | WS_SYSMENU;
  bool hasCaption = false;
  bool hasFont    = false;
  for (;;) {
    const Token &t = Peek();
    if (IsBegin(t))
      break;
    if (IsKeyword(t, "STYLE")) {
      Next();
      style = ParseStyle(0);
    } else if (IsKeyword(t, "CAPTION")) {
      Next();
      d.caption  = ParseString("the caption");
      hasCaption = true;
    } else if (IsKeyword(t, "CLASS")) {
      Next();
      Token c = Next();
      if (c.kind != Token::String && c.kind != Token::Ident)
        Error(c, "expected a class name");
      d.className = c.text;
    } else if (IsKeyword(t, "FONT")) {
      Next();
      d.pointSize = ParseInt16("point size", false);
      if (d.pointSize <= 0)
        Error(t, "the point size must be positive");
      Expect(',');
      d.faceName = ParseString("the face name");
      hasFont    = true;
    } else if (IsKeyword(t, "MENU")) {
      Next();
      d.menu = ParseName("a menu name");
    } else if (t.kind == Token::End) {
      Error(t, "unexpected end of file, expected BEGIN");
    } else {
      Error(t, "expected BEGIN");
    }
  }
  Next();
  if (hasCaption)
    style |= WS_CAPTION;
  if (hasFont)
    style |= DS_SETFONT;
  d.style = style;
  for (;;) {
    const Token &t = Peek();
    if (IsEnd(t))
      break;
    if (t.kind == Token::End)
      Error(t, "unexpected end of file, expected END");
    d.controls.push_back(ParseControl(Next()));
  }
  Next();
  return d;
}

struct ControlForm {
  const char *keyword;
  const char *className;
  uint32_t style; // besides WS_CHILD | WS_VISIBLE
  bool hasText;
};

// The short statements of the original format, with its default styles.
const ControlForm kControlForms[] = {
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, true},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, true},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, true},
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON, true},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON, true},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX, true},
    {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER, false},
    {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, false},
    {"ICON", "STATIC", SS_ICON, true},
};

Control Parser::ParseControl(const Token &kw) {
  Control c;
  const uint32_t childStyle = WS_CHILD | WS_VISIBLE;
  auto text                 = [&]() {
    const Token &t = Peek();
    return t.kind == Token::String ? Next().text : ParseName("a text");
  };
  if (IsKeyword(kw, "CONTROL")) {
    c.text = text();
    Expect(',');
    c.id = ParseInt16("control ID", true);
    Expect(',');
    Token cls = Next();
    if (cls.kind != Token::String && cls.kind != Token::Ident)
      Error(cls, "expected a class name");
    c.className = cls.text;
    Expect(',');
    c.style = ParseStyle(childStyle);
    Expect(',');
    ParseBox(c.x, c.y, c.cx, c.cy);
    return c;
  }
  for (const ControlForm &f : kControlForms) {
    if (!IsKeyword(kw, f.keyword))
      continue;
    if (f.hasText) {
      c.text = text();
      Expect(',');
    }
    c.className = f.className;
    c.id        = ParseInt16("control ID", true);
    Expect(',');
    c.x = ParseInt16("x", false);
    Expect(',');
    c.y       = ParseInt16("y", false);
    c.cx      = 0;
    c.cy      = 0;
    c.style   = childStyle | f.style;
    bool icon = strcmp(f.keyword, "ICON") == 0;
    if (!icon || IsPunct(Peek(), ',')) {
      Expect(',');
      c.cx = ParseInt16("width", false);
      Expect(',');
      c.cy = ParseInt16("height", false);
    }
    if (IsPunct(Peek(), ',')) {
      Next();
      c.style = ParseStyle(c.style);
    }
    return c;
  }
  if (kw.kind == Token::End)
    Error(kw, "unexpected end of file, expected END");
  Error(kw, "expected CONTROL or END");
}

struct ColorEntry {
  std::string key;
  bool transparent;
  uint32_t rgb;
  int line;
};

bool ParseColor(std::string raw, uint32_t &rgb) {
  if (raw.size() > 2 && raw[0] == '0' && (raw[1] == 'x' || raw[1] == 'X'))
    raw = raw.substr(2);
  if (raw.size() != 6)
    return false;
  rgb = 0;
  for (char ch : raw) {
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
      index[e.key] = 0xFF;
      continue;
    }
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
  if (bits == 0)
    bits = im.kind != WIN16_RES_BITMAP ? (opaque <= 16 ? 4 : 8)
           : opaque <= 2               ? 1
           : opaque <= 16              ? 4
                                       : 8;
  if (opaque > (1 << bits))
    Fail(at.file, firstExcess(1 << bits),
         what + " lists " + std::to_string(opaque) + " colours; BITS " +
             std::to_string(bits) + " allows " + std::to_string(1 << bits));
  if (im.kind == WIN16_RES_BITMAP)
    im.colors.resize((size_t)1 << bits, 0);
  im.bitCount = bits;
  return index;
}

// What the statements of an image block have said so far.
struct ImageDraft {
  Image im;
  int width = -1, height = -1, bits = 0;
  bool hasColors = false, hasPixels = false, hasHotspot = false;
  int hotLine = 0;
  std::vector<ColorEntry> colors;
  std::vector<Token> rows;
  Token pixelsAt;
};

void Parser::ImageSize(ImageDraft &d, const Token &t) {
  d.width = ParseInt16("width", false);
  Expect(',');
  d.height = ParseInt16("height", false);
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
  d.hotLine    = t.line;
}

void Parser::ImageColors(ImageDraft &d, const Token &t) {
  if (d.hasColors)
    Error(t, "COLORS given twice");
  d.hasColors = true;
  while (Peek().kind == Token::String) {
    Token key = Next();
    Token val = Next();
    ColorEntry e{key.text, false, 0, key.line};
    if (Utf8Chars(key.text).size() != 1)
      Error(key, "a colour key is one character");
    for (const ColorEntry &o : d.colors)
      if (o.key == key.text)
        Error(key, "colour key '" + key.text + "' listed twice");
    if (IsKeyword(val, "TRANSPARENT")) {
      if (d.im.kind == WIN16_RES_BITMAP)
        Error(val, "a bitmap has no TRANSPARENT colour");
      e.transparent = true;
    } else if ((val.kind != Token::Number && val.kind != Token::Ident) ||
               !ParseColor(val.text, e.rgb)) {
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
  while (Peek().kind == Token::String)
    d.rows.push_back(Next());
}

Image Parser::ParseImage(const std::string &name, int kind, const Token &at) {
  // The statements an image block may hold, in the order the error for
  // any other names them.
  static const struct {
    const char *keyword;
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

  std::map<std::string, uint8_t> index =
      ColorTable(d.im, d.colors, d.bits, what, at, end);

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
    if ((int)chars.size() != d.width)
      Error(d.rows[r], "row " + std::to_string(r + 1) + " has " +
                           std::to_string(chars.size()) +
                           " pixels; SIZE says " + std::to_string(d.width));
    for (const std::string &ch : chars) {
      auto it = index.find(ch);
      if (it == index.end())
        Error(d.rows[r], "colour key '" + ch + "' in row " +
                             std::to_string(r + 1) + " is not listed");
      d.im.indices.push_back(it->second);
    }
  }
  if (d.hasHotspot && (d.im.hotX < 0 || d.im.hotY < 0 || d.im.hotX >= d.width ||
                       d.im.hotY >= d.height))
    Fail(at.file, d.hotLine, "HOTSPOT lies outside the cursor");
  return d.im;
}

} // namespace

void ParseScript(std::vector<Token> tokens, std::vector<Dialog> &dialogs,
                 std::vector<Image> &images) {
  std::map<std::string, Define> names;
  for (const auto &b : kBuiltinNames) {
    Define d;
    d.hasValue     = true;
    d.value        = b.second;
    names[b.first] = d;
  }
  Parser parser(std::move(tokens), names);
  parser.ParseScript(dialogs, images);
}

} // namespace win16rc
