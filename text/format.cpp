#include "text/format.h"

namespace {

// Counts every byte of the text and keeps those that fit before the NUL.
struct Sink {
  char* out;
  size_t size;
  size_t length;

  void Put(char c) {
    if (length + 1 < size) out[length] = c;
    ++length;
  }
  void Repeat(char c, size_t n) {
    while (n-- > 0) Put(c);
  }
};

// Digits of `value`, last digit at `end[-1]`; returns where they begin.
char* Digits(char* end, unsigned long value, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    *--end = set[value % base];
    value /= base;
  } while (value != 0);
  return end;
}

// One number or `*` of a conversion; a missing number is 0.
int ReadCount(const char*& f, va_list& args, bool* from_args) {
  *from_args = *f == '*';
  if (*from_args) {
    ++f;
    return va_arg(args, int);
  }
  int n = 0;
  while (*f >= '0' && *f <= '9') {
    if (n < 100000000) n = n * 10 + (*f - '0');
    ++f;
  }
  return n;
}

}  // namespace

int FormatTextV(char* out, size_t size, const char* f, va_list args) {
  Sink sink = {out, size, 0};
  va_list ap;
  va_copy(ap, args);
  while (*f != '\0') {
    if (*f != '%') {
      sink.Put(*f++);
      continue;
    }
    const char* conversion_start = f++;
    bool left = false, zero = false;
    for (;; ++f) {
      if (*f == '-')
        left = true;
      else if (*f == '0')
        zero = true;
      else
        break;
    }
    bool starred;
    int w = ReadCount(f, ap, &starred);
    if (w < 0) left = true;
    size_t width = w < 0 ? 0u - static_cast<unsigned>(w) : static_cast<unsigned>(w);
    int precision = -1;
    if (*f == '.') {
      ++f;
      precision = ReadCount(f, ap, &starred);
      if (precision < 0) precision = -1;  // as if none was given
    }
    bool is_long = *f == 'l';
    if (is_long) ++f;

    char buffer[3 * sizeof(unsigned long) + 1];
    char* const end = buffer + sizeof buffer;
    const char* body = end;  // the converted text without padding
    size_t length = 0;
    char sign = 0;
    size_t zeros = 0;  // between the sign and the digits
    switch (*f) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        unsigned long magnitude;
        if (*f == 'd' || *f == 'i') {
          long v = is_long ? va_arg(ap, long) : va_arg(ap, int);
          if (v < 0) sign = '-';
          magnitude = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        } else {
          magnitude = is_long ? va_arg(ap, unsigned long) : va_arg(ap, unsigned);
        }
        // A precision of 0 writes no digit for 0, and any precision turns
        // the zero flag off.
        if (precision != 0 || magnitude != 0)
          body = Digits(end, magnitude, *f == 'x' || *f == 'X' ? 16 : 10, *f == 'X');
        length = static_cast<size_t>(end - body);
        if (precision >= 0) {
          zero = false;
          if (static_cast<size_t>(precision) > length) zeros = precision - length;
        }
        size_t whole = (sign ? 1 : 0) + zeros + length;
        if (zero && !left && width > whole) zeros += width - whole;
        break;
      }
      case 'c':
        buffer[0] = static_cast<char>(va_arg(ap, int));
        body = buffer;
        length = 1;
        break;
      case 's': {
        body = va_arg(ap, const char*);
        if (body == nullptr) body = "(null)";
        while ((precision < 0 || length < static_cast<size_t>(precision)) && body[length] != '\0')
          ++length;
        break;
      }
      case '%':
        sink.Put('%');
        ++f;
        continue;
      default:
        // Not a conversion it knows: the text stays as written.
        while (conversion_start != f) sink.Put(*conversion_start++);
        continue;
    }
    ++f;
    size_t whole = (sign ? 1 : 0) + zeros + length;
    size_t pad = width > whole ? width - whole : 0;
    if (!left) sink.Repeat(' ', pad);
    if (sign) sink.Put(sign);
    sink.Repeat('0', zeros);
    for (size_t i = 0; i < length; ++i) sink.Put(body[i]);
    if (left) sink.Repeat(' ', pad);
  }
  va_end(ap);
  if (size > 0) out[sink.length < size ? sink.length : size - 1] = '\0';
  return static_cast<int>(sink.length);
}

int FormatText(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatTextV(out, size, format, args);
  va_end(args);
  return n;
}
