// lexer.cpp - the resource compiler's reading and tokens: comments
// stripped, lines split, each line made tokens, and UTF-8 split into
// characters for pixel rows.
#include "rc.h"
#include "utf8.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace win16rc {

// Turns a script's text into the token list the parser consumes. Tokenize drives the work:
// StripComments blanks comments without moving anything, SplitLines cuts the result, and each line
// becomes either one raw Directive token or the tokens TokenizeLine finds in it. Every token
// carries its file and line, which later error messages rely on, so no step may add or drop a
// newline. The pieces work separately too, and faults in the text are thrown through Fail.
std::string Upper(std::string s) {
  for (char &c : s)
    c = (char)toupper((unsigned char)c);
  return s;
}

// --------------------------------------------------------------- reading

bool ReadFile(const std::string &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  // An empty file is no failure: the text is then empty and the result true.
  return !in.bad();
}

// Blanks out // and /* */ comments, keeping every newline so that line
// numbers stay right, and leaving string contents alone.
std::string StripComments(const std::string &text, const std::string &file) {
  // Scanning reads text and blanking writes out at the same index, so the two must stay equally
  // long.
  std::string out = text;
  size_t i = 0, n = text.size();
  int line = 1;
  while (i < n) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '"') {
      ++i;
      // A string stops at the newline even when unclosed, so a missing quote cannot hide the
      // following lines from comment removal; TokenizeLine reports it later.
      while (i < n && text[i] != '\n') {
        // Skipping the escaped character keeps \" from closing the string. A newline is never
        // skipped, or the line count would fall behind.
        if (text[i] == '\\' && i + 1 < n && text[i + 1] != '\n') {
          i += 2;
        } else if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            i += 2; // "" is a quote inside the string
          } else {
            ++i;
            break;
          }
        } else {
          ++i;
        }
      }
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n')
        out[i++] = ' ';
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      int startLine = line;
      out[i++]      = ' ';
      out[i++]      = ' ';
      while (i < n && !(text[i] == '*' && i + 1 < n && text[i + 1] == '/')) {
        if (text[i] == '\n')
          ++line;
        else
          out[i] = ' ';
        ++i;
      }
      if (i >= n)
        Fail(file, startLine, "unterminated comment");
      out[i++] = ' ';
      out[i++] = ' ';
    } else {
      ++i;
    }
  }
  return out;
}

// The piece after the last newline is kept even when empty, so there is at least one line:
// "a\r\nb\n" gives "a", "b" and "". Carriage returns are dropped wherever they stand.
std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

// ----------------------------------------------------------------- tokens

bool IsIdentStart(char c) {
  // The cast matters because bytes above 0x7F can be negative as char, which isalpha does not
  // allow.
  return isalpha((unsigned char)c) || c == '_';
}
bool IsIdentChar(char c) {
  return isalnum((unsigned char)c) || c == '_';
}

// Tokenizes one line (without directives). Numbers are taken as whole
// runs of letters and digits, so a colour such as 7F7F00 stays one token.
void TokenizeLine(const std::string &s, int line, const std::string &file,
                  std::vector<Token> &out) {
  size_t i = 0, n = s.size();
  while (i < n) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '"') {
      std::string value;
      ++i;
      bool closed = false;
      while (i < n) {
        char d = s[i];
        if (d == '"') {
          // A doubled quote stands for one: "a""b" gives a"b.
          if (i + 1 < n && s[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        if (d == '\\') {
          // A backslash with nothing after it leaves closed false, so the line ends up reported as
          // an unterminated string.
          if (i + 1 >= n)
            break;
          char e = s[i + 1];
          switch (e) {
          case 'n':
            value += '\n';
            break;
          case 't':
            value += '\t';
            break;
          case 'r':
            value += '\r';
            break;
          case 'a':
            value += '\a';
            break;
          case 'b':
            value += '\b';
            break;
          case '0':
            // Just one NUL byte, with no octal form: "\012" gives a NUL followed by the characters
            // 1 and 2.
            value += '\0';
            break;
          case '\\':
            value += '\\';
            break;
          case '"':
            value += '"';
            break;
          case '\'':
            value += '\'';
            break;
          default:
            Fail(file, line, std::string("unknown escape '\\") + e + "'");
          }
          i += 2;
          continue;
        }
        value += d;
        ++i;
      }
      if (!closed)
        Fail(file, line, "unterminated string");
      out.push_back({Token::String, value, line, file});
    } else if (isdigit((unsigned char)c)) {
      // Whether the run is a proper number is not checked here. A colour that starts with a
      // letter, such as FF0000, becomes an Ident instead.
      size_t j = i;
      while (j < n && IsIdentChar(s[j]))
        ++j;
      out.push_back({Token::Number, s.substr(i, j - i), line, file});
      i = j;
    } else if (IsIdentStart(c)) {
      size_t j = i;
      while (j < n && IsIdentChar(s[j]))
        ++j;
      out.push_back({Token::Ident, s.substr(i, j - i), line, file});
      i = j;
    } else if (strchr(",|+-(){}~", c)) {
      out.push_back({Token::Punct, std::string(1, c), line, file});
      ++i;
    } else {
      char buf[64];
      // Control and non-ASCII bytes are shown in hex, as they might not print: byte 0xE9 appears
      // as 0xE9.
      if ((unsigned char)c < 0x20 || (unsigned char)c >= 0x7F)
        snprintf(buf, sizeof buf, "unexpected character 0x%02X",
                 (unsigned char)c);
      else
        snprintf(buf, sizeof buf, "unexpected character '%c'", c);
      Fail(file, line, buf);
    }
  }
}

std::vector<Token> Tokenize(const std::string &text, const std::string &file) {
  std::vector<Token> tokens;
  std::vector<std::string> lines = SplitLines(StripComments(text, file));
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string &s = lines[k];
    int line             = (int)k + 1;
    // Comments are blank by now, so a '#' that follows one on its line still starts a directive.
    size_t p             = s.find_first_not_of(" \t");
    if (p != std::string::npos && s[p] == '#')
      tokens.push_back({Token::Directive, s.substr(p + 1), line, file});
    else
      TokenizeLine(s, line, file, tokens);
  }
  // End of file is reported on the last line, not after its newline.
  int last = (int)lines.size();
  if (last > 1 && lines.back().empty())
    --last;
  tokens.push_back({Token::End, "", last, file});
  return tokens;
}

// Splits UTF-8 into characters (one string each); bytes that are not valid
// UTF-8 count as one character each, so nothing is lost.
std::vector<std::string> Utf8Chars(const std::string &s) {
  std::vector<std::string> chars;
  size_t i = 0;
  while (i < s.size()) {
    win16::utf8::Sequence q =
        win16::utf8::Read((const unsigned char *)s.data() + i, s.size() - i);
    // Falling back to one byte also keeps the loop moving: a stray 0xFF becomes its own string,
    // while a two-byte letter stays whole.
    size_t len = q.Complete() ? (size_t)q.length : 1;
    chars.push_back(s.substr(i, len));
    i += len;
  }
  return chars;
}

} // namespace win16rc
