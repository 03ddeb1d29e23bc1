// The settings file as the program reads it, then its echo and the
// smart-level choice over the table the file produced. The fields are heap
// copies of their exact size, so ASan sees a write one byte past any of them.
#include <stdio.h>
#include <string.h>

#include <memory>

#include "core/levels.h"
#include "core/smartlevel.h"
#include "fuzz/fuzz_input.h"
#include "settings/settingsparser.h"

namespace {

const char kTableHead[] = "  等级= ";
const char kTableMore[] = "        ";

void CheckEcho(void* count, const char* text) {
  ++*static_cast<int*>(count);
  size_t length = strnlen(text, SETTINGS_LINE_SIZE);
  FUZZ_CHECK(length < SETTINGS_LINE_SIZE);
  // A table line, with its timestamp, stays within one log line.
  if (strncmp(text, kTableHead, strlen(kTableHead)) == 0 ||
      strncmp(text, kTableMore, strlen(kTableMore)) == 0)
    FUZZ_CHECK(length <= ECHO_TABLE_WIDTH + 1);
}

// The choice is "none", the 0 of a takeover (from the firmware, or from a
// byte that is no level), or a level of the table's walked part.
void CheckChoice(const LevelStep* table, int count, int max_temp, uint8_t fan, int previous) {
  int level = ChooseSmartLevel(table, max_temp, fan, previous);
  if (level == -1) return;
  bool takeover = (fan & 0x80) ? previous == ModeBios : !IsFanLevel(fan);
  if (level == 0 && takeover) return;
  bool listed = false;
  for (int i = 0; i < count && !listed; ++i) listed = table[i].level == level;
  FUZZ_CHECK(listed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<LevelStep[]> table(new LevelStep[LEVEL_TABLE_SIZE]);
  std::unique_ptr<char[]> ignore(new char[IGNORE_SENSORS_SIZE]);
  std::unique_ptr<int32_t[]> icons(new int32_t[3]);
  std::unique_ptr<RefusedValues> refused(new RefusedValues());
  int32_t active, cycle, beep_freq, beep_duration, to_tray, start_minimized, on_close, max_errors;
  int32_t critical_temp, critical_hysteresis, balloons, share_ec_mutex;
  SettingsTarget target = {
      &active,        &cycle,         table.get(),          &beep_freq,    &beep_duration,
      icons.get(),    &to_tray,       &start_minimized,     &on_close,     &max_errors,
      ignore.get(),   &critical_temp, &critical_hysteresis, refused.get(), &balloons,
      &share_ec_mutex};
  SetDefaultSettings(target);

  std::unique_ptr<char[]> text(new char[size + 1]);
  memcpy(text.get(), data, size);
  FILE* file = fmemopen(text.get(), size, "r");
  FUZZ_CHECK(file != NULL);
  std::unique_ptr<SettingsNotes> notes(new SettingsNotes());
  ClearSettingsNotes(notes.get());
  FUZZ_CHECK(ReadSettingsFile(target, file, notes.get()) == 1);
  fclose(file);
  FUZZ_CHECK(notes->count >= 0 && notes->count <= SETTINGS_NOTES_MAX);
  FUZZ_CHECK(notes->total >= notes->count);
  for (int i = 0; i < notes->count; ++i) {
    FUZZ_CHECK(Terminated(notes->note[i].text, SETTINGS_NOTE_TEXT));
    FUZZ_CHECK(notes->note[i].line >= 1);
  }
  int noted = 0;
  EchoSettingsNotes(*notes, CheckEcho, &noted);
  FUZZ_CHECK(noted == notes->count + (notes->total > notes->count ? 1 : 0));

  FUZZ_CHECK(Terminated(ignore.get(), IGNORE_SENSORS_SIZE));
  for (int i = 0; i < RANGED_SETTINGS; ++i)
    FUZZ_CHECK(Terminated(refused->text[i], REFUSED_TEXT_SIZE));
  int echoes = 0;
  EchoSettings(target, CheckEcho, &echoes);
  FUZZ_CHECK(echoes >= 5);

  // Whatever the file says, register 0x2F can only be asked for a fan
  // level or the hand-back, and the beep stays within what Beep takes.
  FUZZ_CHECK(beep_freq == 0 || (beep_freq >= BEEP_FREQ_LOW && beep_freq <= BEEP_FREQ_HIGH));
  FUZZ_CHECK(beep_duration >= 0 && beep_duration <= BEEP_DURATION_HIGH);
  int count = 0;
  while (count < LEVEL_TABLE_SIZE && table[count].temp != -1) count++;
  for (int i = 0; i < count; ++i)
    FUZZ_CHECK((table[i].level >= 0 && table[i].level <= 7) || table[i].level == 128);
  for (int i = 0; i < count; ++i) {
    for (int delta = -1; delta <= 1; ++delta) {
      int64_t wide = static_cast<int64_t>(table[i].temp) + delta;
      if (wide < INT32_MIN || wide > INT32_MAX) continue;
      int t = static_cast<int>(wide);
      CheckChoice(table.get(), count, t, 0x80, ModeBios);
      CheckChoice(table.get(), count, t, 0x80, ModeSmart);
      CheckChoice(table.get(), count, t, static_cast<uint8_t>(table[i].level), ModeSmart);
      CheckChoice(table.get(), count, t, 0x10, ModeSmart);
    }
  }
  CheckChoice(table.get(), count, 0, 0x07, ModeSmart);
  CheckChoice(table.get(), count, 255, 0x00, ModeManual);
  return 0;
}
