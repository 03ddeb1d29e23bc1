#include "text/boundedtext.h"
#include "text/format.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

int Cp936Prefix(const char* text, int limit) {
  int n = 0;
  while (text[n] != '\0') {
    // Lead bytes are 0x81..0xFE; a lead byte before the NUL stands alone.
    int width = (static_cast<unsigned char>(text[n]) >= 0x81 && text[n + 1] != '\0') ? 2 : 1;
    if (n + width > limit) break;
    n += width;
  }
  return n;
}

int AppendText(char* buffer, int size, const char* text) {
  if (size <= 0) return 0;
  int length = static_cast<int>(strnlen(buffer, static_cast<size_t>(size) - 1));
  int n = Cp936Prefix(text, size - 1 - length);
  memcpy(buffer + length, text, static_cast<size_t>(n));
  length += n;
  buffer[length] = '\0';
  return length;
}

int AppendFormat(char* buffer, int size, const char* format, ...) {
  char piece[TEXT_FORMAT_PIECE];
  va_list ap;
  va_start(ap, format);
  int n = FormatTextV(piece, sizeof piece, format, ap);
  va_end(ap);
  if (n < 0) piece[0] = '\0';
  if (n >= static_cast<int>(sizeof piece)) {
    // The piece itself was cut: a lead byte last has lost its trail byte.
    int kept = static_cast<int>(sizeof piece) - 1;
    if (Cp936Prefix(piece, kept - 1) == kept - 1 &&
        static_cast<unsigned char>(piece[kept - 1]) >= 0x81)
      kept--;
    piece[kept] = '\0';
  }
  return AppendText(buffer, size, piece);
}

int AsciiEqualNoCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return 0;
    if (x == '\0') return 1;  // both end here
  }
  return 1;
}
