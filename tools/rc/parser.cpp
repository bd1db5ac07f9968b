// parser.cpp - the resource compiler's parser: directives (#include of
// headers for their #defines, #define, #pragma) where they stand,
// expressions over the known names, and the order of a script's
// statements; the DIALOG statement is read in dialog.cpp, the images in
// image.cpp.
#include "parser.h"
#include "resources.h"
#include "win16.h"

#include <cctype>
#include <cstring>
#include <map>

namespace win16rc {

namespace {

// The style and ID names a script may use without defining them. The
// brush styles share the BS_ prefix with the button styles; only the
// button styles are listed.
#define NAME(n)                                                                \
  { #n, (int64_t)(n) }
// NAME uses its argument twice: #n keeps the spelling as the lookup key, while (n) expands to the
// value win16.h gives it. A new entry therefore needs one line here and a definition in that
// header.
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
  // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is
  // taken as the base name.
  std::string base = path.substr(path.find_last_of("/\\") + 1);
  for (char &c : base)
    c = (char)tolower((unsigned char)c);
  return base == "win16.h" || base == "windows.h";
}

// Used by the duplicate checks in ParseScript, where "About" and "ABOUT" are the same resource
// name. Lookups in names_ stay case-sensitive.
bool EqualNoCase(const std::string &a, const std::string &b) {
  return Upper(a) == Upper(b);
}

} // namespace

// ----------------------------------------------------------------- parser

const Token &Parser::Peek() {
  // Directives take effect where they stand, between any two tokens.
  while (tokens_[pos_].kind == Token::Directive) {
    // Stepping past the directive before running it means that a repeated Peek does not run it
    // again.
    Token d = tokens_[pos_++];
    RunDirective(d);
  }
  return tokens_[pos_];
}

void Parser::AddDefine(const std::string &name, const Define &d,
                       const Token &at) {
  auto it = names_.find(name);
  // Built-in names have an empty `where`, so they are replaced without complaint. A name from a
  // script or header may be defined again only with the same value, which lets two headers share a
  // constant.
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
  // For `#include "a.h"` the word is "include" and the tail starts at the blank before the quote.
  // Stopping at a quote or '<' as well splits `#include"a.h"` correctly. A lone '#' gives an empty
  // word, which ends in the unsupported directive error.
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
    // A name alone is recorded with hasValue false; ParseTerm rejects it if an expression uses it.
    if (rest.size() > 1) {
      rest.erase(rest.begin());
      // The sub-parser needs its own End token, because Peek relies on one to stop.
      rest.push_back({Token::End, "", t.line, t.file});
      // The sub-parser has its own tokens and position but shares names_. The value is worked out
      // now, from the names known at this point, so later definitions cannot change it.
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
    // Conditionals such as #ifdef end the compile when they stand in the script itself, whereas
    // IncludeHeader passes over them.
    Error(t, "unsupported directive '#" + word + "'");
  }
}

// From a header only the #define lines count; a value that is not an
// integer expression is remembered as such, so that using it is an error
// while the rest of the header still serves.
void Parser::IncludeHeader(const Token &t, const std::string &path) {
  // A system header is never opened, so it need not exist on the machine that compiles the script.
  if (IsSystemHeader(path))
    return;
  std::string full = path;
  // A relative path is taken from the folder of the file holding the directive: "ids.h" included
  // from "res/app.rc" opens "res/ids.h". Quotes and angle brackets are treated alike.
  if (path.empty() || path[0] != '/') {
    size_t slash = t.file.find_last_of('/');
    if (slash != std::string::npos)
      full = t.file.substr(0, slash + 1) + path;
  }
  std::string text;
  if (!ReadFile(full, text))
    Error(t, "cannot open include file '" + path + "'");
  // Comments go first, so that one after a value is not parsed with it. StripComments keeps the
  // newlines, so index k is still line k + 1 of the header.
  std::vector<std::string> lines = SplitLines(StripComments(text, full));
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string &s = lines[k];
    int line             = (int)k + 1;
    size_t p             = s.find_first_not_of(" \t");
    if (p == std::string::npos || s[p] != '#')
      continue;
    p = s.find_first_not_of(" \t", p + 1);
    // Nested #include lines are not followed and conditionals are not evaluated, so the #defines
    // in every branch count.
    if (p == std::string::npos || s.compare(p, 6, "define") != 0)
      continue;
    p += 6;
    // A blank must follow the word, or a longer word that merely begins with "define" would pass.
    if (p >= s.size() || (s[p] != ' ' && s[p] != '\t'))
      continue;
    p = s.find_first_not_of(" \t", p);
    if (p == std::string::npos || !IsIdentStart(s[p]))
      continue;
    size_t q = p;
    while (q < s.size() && IsIdentChar(s[q]))
      ++q;
    // Only a parenthesis directly after the name marks a macro: `#define A(x) x` is skipped, while
    // `#define A (1)` defines A as 1.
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
        // Text left over after a valid expression also makes the value unusable: `5 x` parses the
        // 5 but does not reach End.
        d.hasValue = sub.Peek().kind == Token::End;
      } catch (const CompileError &) {
        d.hasValue = false;
      }
      // Set only when there was a value that could not be used, so ParseTerm can tell this case
      // from a name defined as nothing.
      d.notInteger = !d.hasValue;
    }
    Token at{Token::Directive, "", line, full};
    // This stands outside the try block, so a conflicting redefinition in a header still stops the
    // compile, reported at the header's own line.
    AddDefine(name, d, at);
  }
}

// Returns false, leaving `value` untouched, for text without digits, with a stray character or
// above 32 bits. The suffixes U and L are dropped in any number and order: "0x10UL" gives 16.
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
    // Checking after each digit keeps v small enough that the next multiplication cannot wrap,
    // however long the number is.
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
  // The operators share one precedence and apply from left to right: `1 | 1 + 1` is (1 | 1) + 1 =
  // 2, not 3.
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
    // The range covers both signed and unsigned 32-bit values. Testing after each operator also
    // keeps a long chain from overflowing the 64-bit total.
    if (v > 0xFFFFFFFFll || v < -0x80000000ll)
      Error(t, "value out of range");
  }
  // Clearing comes last, so NOT wins wherever it stands: `NOT 2 | 2 | 8` gives 8.
  if (cleared)
    v &= ~*cleared;
  return v;
}

int64_t Parser::ParseTerm(int64_t *cleared) {
  Token t = Next();
  // Nesting is bounded, so that no script can exhaust the stack.
  struct Depth {
    // Refers to the parser's depth_, so the count covers all the terms now open through
    // parentheses, signs and NOT. The destructor lowers it on every return and also when an error
    // is thrown.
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
  // The mask keeps the result an unsigned 32-bit value: ~1 becomes 0xFFFFFFFE, not -2.
  if (IsPunct(t, '~'))
    return ~ParseTerm(nullptr) & 0xFFFFFFFFll;
  if (IsPunct(t, '(')) {
    // No `cleared` is passed on, so NOT works only at the top level of a style and is looked up as
    // an ordinary name inside parentheses.
    int64_t v = ParseExpr();
    Expect(')');
    return v;
  }
  if (t.kind == Token::Ident) {
    if (cleared && Upper(t.text) == "NOT") {
      *cleared |= ParseTerm(nullptr);
      // The bits are already in *cleared; 0 leaves the sum or union around this term unchanged.
      return 0;
    }
    auto it = names_.find(t.text);
    if (it == names_.end())
      Error(t, "unknown name '" + t.text + "'");
    // Tested before hasValue, which is false here too, so that the message can point to the
    // definition.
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
  // Copied before parsing, so a range error is reported where the expression starts and not where
  // it ends.
  Token at       = t;
  int64_t v      = ParseExpr();
  if (v < -32768 || v > (allowUnsigned ? 65535 : 32767))
    Error(at, std::string(what) + " out of range");
  // With allowUnsigned, values above 32767 keep their bit pattern: 65535 is stored as -1.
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
  // With defaults 6 and the script's `NOT 2 | 8`, cleared is 2 and v is 8, giving (6 & ~2) | 8 =
  // 12.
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
    // Built-in names count here too, so a resource called IDOK is stored under its number. An
    // identifier without an integer value keeps its own spelling.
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

void Parser::ParseScript(std::vector<Dialog> &dialogs,
                         std::vector<Image> &images) {
  static const char *const kLoadOptions[] = {
      "DISCARDABLE", "MOVEABLE", "FIXED", "PRELOAD",
      "LOADONCALL",  "PURE",     "IMPURE"};
  // Peek also runs directives that follow the last statement, so errors in them are still
  // reported.
  while (Peek().kind != Token::End) {
    // Kept for messages: ParseName consumes this token and may turn it into "#n", while `first`
    // holds the text and line as written.
    Token first    = Peek();
    std::string nm = ParseName("a resource name");
    Token kw       = Next();
    if (kw.kind != Token::Ident)
      Error(kw, "expected a resource type after '" + first.text + "'");
    std::string type = Upper(kw.text);
    // Memory options of the original format mean nothing here.
    for (;;) {
      // Options are skipped in any number and order between the type and the rest of the
      // statement.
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
      // Names need to be unique only within a kind: an icon and a bitmap may share one, two icons
      // may not.
      for (const Image &im : images)
        if (im.kind == kind && EqualNoCase(im.name, nm))
          Error(first, "duplicate " + KindName(kind) + " '" + nm + "'");
      images.push_back(ParseImage(nm, kind, kw));
    } else {
      Error(kw, "unknown resource type '" + kw.text + "'");
    }
  }
}

void ParseScript(std::vector<Token> tokens, std::vector<Dialog> &dialogs,
                 std::vector<Image> &images) {
  // Declared before the parser, which holds a reference to it and must not outlive it.
  std::map<std::string, Define> names;
  for (const auto &b : kBuiltinNames) {
    // `where` stays empty, and AddDefine takes that as the mark of a built-in name.
    Define d;
    d.hasValue     = true;
    d.value        = b.second;
    names[b.first] = d;
  }
  Parser parser(std::move(tokens), names);
  parser.ParseScript(dialogs, images);
}

} // namespace win16rc
