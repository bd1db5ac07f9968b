// dialog.cpp - the parser's DIALOG statement: its options (STYLE,
// CAPTION, CLASS, FONT, MENU) and its controls, in the CONTROL form and
// the short forms of the original format.
#include "parser.h"
#include "win16.h"

#include <cstring>

namespace win16rc {

// Reads a DIALOG statement into a Dialog: the position and size, the options up to BEGIN, then the
// controls up to END. ParseDialog takes the options in whatever order they come and hands the
// first token of each control statement to ParseControl, which reads the rest. CAPTION and FONT
// only note that they were seen, and their style bits are added after the options, so a STYLE that
// follows them cannot drop those bits. Both loops only peek at the token that ends them and take
// it afterwards.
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
      // Starts from 0, so a STYLE statement replaces the default popup style and does not add to
      // it.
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

namespace {

// What a short statement leaves unsaid: the window class it stands for, its default style, and
// whether a text comes before the control ID.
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

} // namespace

// The caller has already taken the keyword, kw. CONTROL names its class and puts the style before
// the box; a short form gets its class from the table and may end with a style.
Control Parser::ParseControl(const Token &kw) {
  Control c;
  const uint32_t childStyle = WS_CHILD | WS_VISIBLE;
  // A quoted text is taken as it stands; anything else must be a name, such as the one an ICON
  // statement gives.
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
    // Told by keyword, since the class STATIC is shared with the text statements.
    bool icon = strcmp(f.keyword, "ICON") == 0;
    // An ICON may stop after y, as in ICON app, 1, 10, 10, and keeps a size of 0 x 0. Once a comma
    // follows, both width and height are required, so a style can come only after them.
    if (!icon || IsPunct(Peek(), ',')) {
      Expect(',');
      c.cx = ParseInt16("width", false);
      Expect(',');
      c.cy = ParseInt16("height", false);
    }
    if (IsPunct(Peek(), ',')) {
      Next();
      // The defaults go in as the starting value, WS_CHILD and WS_VISIBLE among them.
      c.style = ParseStyle(c.style);
    }
    return c;
  }
  if (kw.kind == Token::End)
    Error(kw, "unexpected end of file, expected END");
  // No return follows, so this relies on Error not coming back.
  Error(kw, "expected CONTROL or END");
}

} // namespace win16rc
