// Whether the identity names a ThinkPad: the firmware check's first question.
#include <ctype.h>
#include <string.h>

#include "machine/identity.h"
#include "text/boundedtext.h"

namespace {

int Contains(const char* text, const char* word) {
  size_t n = strlen(word);
  for (const char* s = text; *s; ++s)
    if (AsciiEqualNoCase(s, word, n)) return 1;
  return 0;
}

int Is(const char* text, const char* word) {
  return strlen(text) == strlen(word) && AsciiEqualNoCase(text, word, strlen(word));
}

}  // namespace

int IsThinkPadBiosId(const char* word, size_t length) {
  for (size_t lead = 2; lead <= 3; ++lead) {
    if (length < lead + 4) continue;
    int ok = word[lead] == 'E' && word[lead + 1] == 'T';
    for (size_t i = 0; ok && i < lead + 4; ++i)
      if (i != lead && i != lead + 1) ok = isalnum((unsigned char)word[i]) != 0;
    if (ok) return 1;
  }
  return 0;
}

int IsThinkPad(const MachineIdentity& id) {
  int bios_id = IsThinkPadBiosId(id.bios_version, strcspn(id.bios_version, " "));
  int named = Contains(id.family, "ThinkPad") || Contains(id.version, "ThinkPad") ||
              Contains(id.product, "ThinkPad");
  if (Is(id.manufacturer, "IBM") || Is(id.manufacturer, "LENOVO")) return named || bios_id;
  // XP without the BIOS key: nothing but the BIOS strings to go by.
  if (id.manufacturer[0] == '\0' && id.family[0] == '\0' && id.version[0] == '\0' &&
      id.product[0] == '\0')
    return bios_id;
  return 0;
}
