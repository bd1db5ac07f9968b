// strings.cpp - wsprintf and the lstr string calls.
//
// wsprintf reads its arguments as a 16-bit program passed them: %d %u %x
// %X %c take an int and use its low 16 bits (signed for %d); %ld %lu %lx
// %lX take a LONG or DWORD and use 32 bits. Callers pass LONG/DWORD (32-bit)
// values for the %l forms, never a 64-bit long. The output stops at 1024
// characters, NUL included.
#include "win16.h"

#include <cstdarg>
#include <cstring>

namespace {

constexpr size_t kMaxOut = 1024;

struct Out {
  LPSTR buf;
  size_t n = 0;
  void Put(char c) {
    if (n < kMaxOut - 1)
      buf[n++] = c;
  }
  void Pad(char c, int count) {
    for (int i = 0; i < count; ++i)
      Put(c);
  }
};

// Puts one field: prefix ("-", "0x"), digits or text, padded to width.
void Field(Out &out, const char *prefix, const char *body, size_t bodyLen,
           int width, bool left, bool zero) {
  int len = int(strlen(prefix) + bodyLen);
  int pad = width > len ? width - len : 0;
  if (!left && !zero)
    out.Pad(' ', pad);
  for (const char *p = prefix; *p; ++p)
    out.Put(*p);
  if (!left && zero)
    out.Pad('0', pad);
  for (size_t i = 0; i < bodyLen; ++i)
    out.Put(body[i]);
  if (left)
    out.Pad(' ', pad);
}

int Format(LPSTR lpOut, LPCSTR fmt, va_list ap) {
  Out out{lpOut};
  for (const char *f = fmt; *f; ++f) {
    if (*f != '%') {
      out.Put(*f);
      continue;
    }
    ++f;
    bool left = false, zero = false, alt = false;
    for (;; ++f) {
      if (*f == '-')
        left = true;
      else if (*f == '0')
        zero = true;
      else if (*f == '#')
        alt = true;
      else
        break;
    }
    int width = 0;
    while (*f >= '0' && *f <= '9') {
      if (width < 10000)
        width = width * 10 + (*f - '0');
      ++f;
    }
    int precision = -1;
    if (*f == '.') {
      precision = 0;
      ++f;
      while (*f >= '0' && *f <= '9') {
        if (precision < 10000)
          precision = precision * 10 + (*f - '0');
        ++f;
      }
    }
    bool isLong = false;
    if (*f == 'l') {
      isLong = true;
      ++f;
    }
    if (*f == '\0')
      break;
    char conv = *f;
    switch (conv) {
    case '%':
      out.Put('%');
      break;
    case 'c': {
      char c = static_cast<char>(va_arg(ap, int));
      Field(out, "", &c, 1, width, left, zero);
      break;
    }
    case 's': {
      const char *s = va_arg(ap, const char *);
      if (!s)
        s = "(null)";
      size_t len = precision >= 0 ? strnlen(s, size_t(precision)) : strlen(s);
      Field(out, "", s, len, width, left, zero);
      break;
    }
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X': {
      int raw       = va_arg(ap, int);
      bool isSigned = conv == 'd' || conv == 'i';
      bool negative = false;
      uint32_t value;
      if (isLong) {
        int32_t v = static_cast<int32_t>(raw);
        negative  = isSigned && v < 0;
        value =
            negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
      } else if (isSigned) {
        int16_t v = static_cast<int16_t>(raw);
        negative  = v < 0;
        value     = negative ? uint32_t(-int32_t(v)) : uint32_t(v);
      } else {
        value = static_cast<uint16_t>(raw);
      }
      const char *digits =
          conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
      unsigned base = (conv == 'x' || conv == 'X') ? 16 : 10;
      bool nonzero  = value != 0;
      char tmp[16];
      int n = 0;
      do {
        tmp[n++] = digits[value % base];
        value /= base;
      } while (value);
      char body[16 + 10000];
      int len = 0;
      // A precision is the least number of digits.
      for (int i = n; i < precision && len < 10000; ++i)
        body[len++] = '0';
      while (n)
        body[len++] = tmp[--n];
      const char *prefix = negative ? "-"
                           : (alt && base == 16 && nonzero)
                               ? (conv == 'X' ? "0X" : "0x")
                               : "";
      Field(out, prefix, body, size_t(len), width, left, zero && precision < 0);
      break;
    }
    default:
      out.Put(conv); // unknown conversions stand for themselves
      break;
    }
  }
  lpOut[out.n] = '\0';
  return static_cast<int>(out.n);
}

} // namespace

int wsprintf(LPSTR lpOut, LPCSTR lpFormat, ...) {
  if (!lpOut)
    return 0;
  if (!lpFormat) {
    lpOut[0] = '\0';
    return 0;
  }
  va_list ap;
  va_start(ap, lpFormat);
  int n = Format(lpOut, lpFormat, ap);
  va_end(ap);
  return n;
}

LPSTR lstrcpy(LPSTR lpDest, LPCSTR lpSrc) {
  if (!lpDest)
    return nullptr;
  return strcpy(lpDest, lpSrc ? lpSrc : "");
}

LPSTR lstrcat(LPSTR lpDest, LPCSTR lpSrc) {
  if (!lpDest)
    return nullptr;
  return strcat(lpDest, lpSrc ? lpSrc : "");
}

int lstrlen(LPCSTR lpString) {
  return lpString ? static_cast<int>(strlen(lpString)) : 0;
}

// Without regard to ASCII case; other bytes compare by value.
int lstrcmpi(LPCSTR a, LPCSTR b) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(a ? a : "");
  const unsigned char *q = reinterpret_cast<const unsigned char *>(b ? b : "");
  for (;; ++p, ++q) {
    int c = *p >= 'A' && *p <= 'Z' ? *p + 32 : *p;
    int d = *q >= 'A' && *q <= 'Z' ? *q + 32 : *q;
    if (c != d)
      return c < d ? -1 : 1;
    if (c == 0)
      return 0;
  }
}
