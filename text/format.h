// The program's own printf-style formatting into fixed buffers, so that the C
// library's printf, with its floating-point machinery, stays out of the
// program. It knows what the program's texts use and no more:
//   flags '-' and '0', a width (digits or '*'), a precision ('.', digits or
//   '.*'), the length 'l', and the conversions d i u x X c s and %%.
// For those it writes what snprintf writes, byte for byte, and returns what
// snprintf returns: the length of the whole text, even when it was cut. At
// most `size` bytes are written, the last always a NUL (nothing when `size`
// is 0). Window-free.
#ifndef QUORVEL_TEXT_FORMAT_H
#define QUORVEL_TEXT_FORMAT_H

#include <stdarg.h>
#include <stddef.h>

int FormatText(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

int FormatTextV(char* out, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

#endif
