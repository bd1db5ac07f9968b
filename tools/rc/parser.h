// parser.h - what the parser's files share: the Parser over a script's
// tokens and the names it knows. parser.cpp runs the directives, the
// expressions and the order of the statements; dialog.cpp reads the
// DIALOG statement and its controls, image.cpp the ICON, CURSOR and
// BITMAP statements.
#pragma once

#include "rc.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace win16rc {

// ------------------------------------------------------------ names table

// A name a script may use: built in, or #defined in it or a header.
struct Define {
  bool hasValue   = false;
  bool notInteger = false; // a header's #define of something else
  int64_t value   = 0;
  std::string where; // "file:line", for messages about a bad value
};

// ----------------------------------------------------------------- parser

struct ImageDraft;

// Reads a script's statements from its tokens, running its directives
// where they stand.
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

// "icon", "cursor" or "bitmap", for messages.
std::string KindName(int kind);

} // namespace win16rc
