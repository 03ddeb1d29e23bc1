// The fuzz build compiles converted copies of the sources: their narrow
// texts must hold the code page 936 bytes that GCC's -fexec-charset=GBK
// gives the product, here and inside the product's own functions.
#include <stdio.h>
#include <string.h>

#include "core/sampletext.h"
#include "settings/settingsparser.h"

namespace {

int failures = 0;

void Expect(const char* what, const char* text, size_t length, const char* bytes) {
  if (length == strlen(bytes) && memcmp(text, bytes, length) == 0) return;
  ++failures;
  fprintf(stderr, "%s:", what);
  for (size_t i = 0; i < length; ++i) fprintf(stderr, " %02X", (unsigned char)text[i]);
  fprintf(stderr, "\n");
}

#define EXPECT_BYTES(literal, bytes) Expect(#literal, literal, sizeof literal - 1, bytes)

const char* first_echo = NULL;
char first_echo_copy[SETTINGS_LINE_SIZE];
void KeepFirst(void*, const char* text) {
  if (first_echo != NULL) return;
  snprintf(first_echo_copy, sizeof first_echo_copy, "%s", text);
  first_echo = first_echo_copy;
}

// A digit separator is no character literal, and a comment's 'quote' and
// its ℃ stay as written.
static_assert(1'000 == 1000, "separator");

}  // namespace

int main() {
  EXPECT_BYTES("58℃", "\x35\x38\xA1\xE6");
  // Trail bytes 0x5C and 0x7B..0x7D stay bytes, never an escape or a brace.
  EXPECT_BYTES("乗n", "\x81\x5C\x6E");
  EXPECT_BYTES("亄亅亇", "\x81\x7B\x81\x7C\x81\x7D");
  // A digit after a converted character stays a digit.
  EXPECT_BYTES("℃1\x41℃", "\xA1\xE6\x31\x41\xA1\xE6");
  EXPECT_BYTES("€", "\x80");
  // u8 texts stay UTF-8, as GCC leaves them.
  Expect("u8\"℃\"", reinterpret_cast<const char*>(u8"℃"), 3, "\xE2\x84\x83");

  EcSnapshot sample;
  memset(&sample, 0, sizeof sample);
  sample.fan_control = 0x80;
  SampleTexts texts;
  BuildSampleTexts(sample, 58, 1, texts);
  Expect("BuildSampleTexts max_temp", texts.max_temp, strlen(texts.max_temp), "\x35\x38\xA1\xE6");
  // "58℃ 默认风扇"
  Expect("BuildSampleTexts short_text", texts.short_text, strlen(texts.short_text),
         "\x35\x38\xA1\xE6\x20\xC4\xAC\xC8\xCF\xB7\xE7\xC9\xC8");

  Settings settings;
  SetDefaultSettings(settings);
  EchoSettings(settings, NULL, KeepFirst, NULL);
  // "当前配置:"
  Expect("EchoSettings", first_echo, strlen(first_echo), "\xB5\xB1\xC7\xB0\xC5\xE4\xD6\xC3:");

  if (failures == 0) printf("charset: all texts are code page 936\n");
  return failures == 0 ? 0 : 1;
}
