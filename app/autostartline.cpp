#include "app/autostartline.h"

#include <string.h>

#include "text/boundedtext.h"

namespace {

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// The word at `p` is `word` (any case), ended by a blank or the end.
int WordIs(const char* p, const char* word, const char** end) {
  size_t n = strlen(word);
  if (!AsciiEqualNoCase(p, word, n)) return 0;
  if (p[n] != '\0' && p[n] != ' ' && p[n] != '\t') return 0;
  *end = p + n;
  return 1;
}

}  // namespace

int ParseAutostartLine(const char* arguments) {
  if (!arguments) return AUTOSTART_LINE_NONE;
  const char* p = SkipBlanks(arguments);
  if (*p != '/' && *p != '-') return AUTOSTART_LINE_NONE;
  if (!WordIs(p + 1, "autostart", &p)) return AUTOSTART_LINE_NONE;
  p = SkipBlanks(p);
  int on = -1;
  if (WordIs(p, "on", &p))
    on = AUTOSTART_LINE_ON;
  else if (WordIs(p, "off", &p))
    on = AUTOSTART_LINE_OFF;
  if (on < 0 || *SkipBlanks(p) != '\0') return AUTOSTART_LINE_BAD;
  return on;
}

const char* CommandTail(const char* line) {
  // Signed bytes: the start code WinMain had before compared them so.
  const signed char* p = (const signed char*)line;
  bool quoted = false;
  while (*p > ' ' || (*p && quoted)) {
    if (*p == '"') quoted = !quoted;
    ++p;
  }
  while (*p && *p <= ' ') ++p;
  return (const char*)p;
}
