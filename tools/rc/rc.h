// rc.h - the resource compiler's parts: the lexer (lexer.cpp) makes
// tokens of a script, the parser (parser.cpp) runs its directives and
// builds the compiled model, and the emitter (emitter.cpp) writes that
// model as C++ tables. Each part reports a fault in the script by
// throwing a CompileError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16rc {

// ----------------------------------------------------------------- errors

struct CompileError {
  std::string file;
  int line;
  std::string message;
};

[[noreturn]] inline void Fail(const std::string &file, int line,
                              const std::string &message) {
  throw CompileError{file, line, message};
}

// ----------------------------------------------------------------- tokens

struct Token {
  enum Kind { Ident, Number, String, Punct, Directive, End } kind;
  std::string text; // identifier, raw number, decoded string, punctuation,
                    // or a directive's line after the '#'
  int line;
  std::string file;
};

// --------------------------------------------------------- compiled model

struct Control {
  std::string text;
  int16_t id;
  std::string className;
  uint32_t style;
  int16_t x, y, cx, cy;
};

struct Dialog {
  std::string name;
  uint32_t style;
  int16_t x, y, cx, cy;
  std::string menu, className, caption;
  int16_t pointSize = 0;
  std::string faceName;
  std::vector<Control> controls;
};

struct Image {
  std::string name;
  int kind;
  int width, height;
  int bitCount;
  std::vector<uint32_t> colors; // 0x00RRGGBB
  std::vector<uint8_t> indices; // 0xFF transparent
  int hotX = 0, hotY = 0;
};

// ------------------------------------------------------------------ lexer

bool ReadFile(const std::string &path, std::string &text);
// Blanks out // and /* */ comments, keeping every newline so that line
// numbers stay right, and leaving string contents alone.
std::string StripComments(const std::string &text, const std::string &file);
std::vector<std::string> SplitLines(const std::string &text);
bool IsIdentStart(char c);
bool IsIdentChar(char c);
std::string Upper(std::string s);
// Tokenizes one line (without directives).
void TokenizeLine(const std::string &s, int line, const std::string &file,
                  std::vector<Token> &out);
// A whole script: one Directive token per line that starts with '#', and
// an End token on the last line.
std::vector<Token> Tokenize(const std::string &text, const std::string &file);
// Splits UTF-8 into characters (one string each); bytes that are not valid
// UTF-8 count as one character each, so nothing is lost.
std::vector<std::string> Utf8Chars(const std::string &s);

// ----------------------------------------------------------------- parser

// The dialogs and images of a script, in the order they stand; the
// built-in names (styles, IDs) are known, headers add their #defines.
void ParseScript(std::vector<Token> tokens, std::vector<Dialog> &dialogs,
                 std::vector<Image> &images);

// ---------------------------------------------------------------- emitter

// The C++ source of a script's tables; system registers them as the
// window system's own.
std::string Generate(const std::string &script,
                     const std::vector<Dialog> &dialogs,
                     const std::vector<Image> &images, bool system);

} // namespace win16rc
