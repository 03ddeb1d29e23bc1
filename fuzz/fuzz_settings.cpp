// The settings file as the program reads it, then its echo and the
// smart-level choice over the table the file produced; every field checked
// against what its row of the key table allows.
#include <stdio.h>
#include <string.h>

#include <memory>

#include "core/levels.h"
#include "core/sampletext.h"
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

// What the table allows each field after any file: the ranges of its
// numbers (a table's up to its end marker, which must be there), a text
// ended within its field, without blanks.
void CheckRows(const Settings& settings) {
  for (const SettingKey& row : kSettingKeys) {
    switch (row.kind) {
      case SETTING_STEP: {
        const LevelStep* table = reinterpret_cast<const LevelStep*>(SettingBytes(settings, row));
        int end = 0;
        while (end < LEVEL_TABLE_SIZE && table[end].temp != -1) end++;
        FUZZ_CHECK(end < LEVEL_TABLE_SIZE);
        for (int i = 0; i < end; ++i) {
          FUZZ_CHECK(InValueRange(row.range[0], table[i].temp));
          FUZZ_CHECK(InValueRange(row.range[1], table[i].level));
        }
        break;
      }
      case SETTING_LABELS: {
        const char* text = SettingBytes(settings, row);
        FUZZ_CHECK(Terminated(text, row.size));
        FUZZ_CHECK(strpbrk(text, " \t\r\n") == NULL);
        break;
      }
      case SETTING_INT:  // kept as written, its range only noted
        break;
      default:
        for (int i = 0; i < row.count; ++i)
          FUZZ_CHECK(InValueRange(row.range[i], SettingInts(settings, row)[i]));
        break;
    }
  }
}

// How many rows' fields differ between the two.
int RowsChanged(const Settings& a, const Settings& b) {
  int changed = 0;
  for (const SettingKey& row : kSettingKeys)
    changed += memcmp(SettingBytes(a, row), SettingBytes(b, row), row.size) != 0;
  return changed;
}

// The same text piece by piece, as the file reader takes it: each piece
// changes one row's field at most, so a write past a field into the next,
// which ASan does not see inside one struct, fails here. Ends as the file
// reader ended.
void CheckPieces(const char* text, size_t size, const Settings& whole) {
  std::unique_ptr<Settings> settings(new Settings());
  SetDefaultSettings(*settings);
  std::unique_ptr<Settings> before(new Settings());
  SettingsReader reader(*settings);
  FILE* file = fmemopen(const_cast<char*>(text), size, "r");
  FUZZ_CHECK(file != NULL);
  char line[SETTINGS_LINE_SIZE];
  while (!feof(file)) {
    line[0] = '\0';
    if (fgets(line, sizeof line, file) == NULL) line[0] = '\0';
    *before = *settings;
    reader.ReadLine(line);
    FUZZ_CHECK(RowsChanged(*before, *settings) <= 1);
  }
  fclose(file);
  reader.Finish();
  FUZZ_CHECK(RowsChanged(whole, *settings) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly its size on the heap, so ASan sees a write past its end; the
  // unit tests see one past a field into the next.
  std::unique_ptr<Settings> settings(new Settings());
  SetDefaultSettings(*settings);
  std::unique_ptr<RefusedValues> refused(new RefusedValues());

  std::unique_ptr<char[]> text(new char[size + 1]);
  memcpy(text.get(), data, size);
  FILE* file = fmemopen(text.get(), size, "r");
  FUZZ_CHECK(file != NULL);
  std::unique_ptr<SettingsNotes> notes(new SettingsNotes());
  ClearSettingsNotes(notes.get());
  FUZZ_CHECK(ReadSettingsFile(*settings, file, notes.get(), refused.get()) == 1);
  fclose(file);
  FUZZ_CHECK(notes->count >= 0 && notes->count <= SETTINGS_NOTES_MAX);
  FUZZ_CHECK(notes->total >= notes->count);
  // Ignored labels that no sensor has, noted as the program notes them.
  NoteUnknownSensors(*settings, notes.get());
  FUZZ_CHECK(notes->labels_line >= 0);
  for (int i = 0; i < notes->count; ++i) {
    const SettingsNote& note = notes->note[i];
    FUZZ_CHECK(Terminated(note.text, SETTINGS_NOTE_TEXT));
    FUZZ_CHECK(Terminated(note.detail, SETTINGS_NOTE_TEXT));
    FUZZ_CHECK(Terminated(note.result, SETTINGS_NOTE_TEXT));
    FUZZ_CHECK(note.line >= 1);
    if (note.kind == NOTE_NO_SUCH_SENSOR) {
      FUZZ_CHECK(note.line == notes->labels_line);
      FUZZ_CHECK(note.text[0] != '\0');
      FUZZ_CHECK(strpbrk(note.text, ",|") == NULL);
    }
    // A line read in part says what it produced, or that it was not used.
    if (note.kind == NOTE_NUMBER_MISSING || note.kind == NOTE_BAD_SEPARATOR)
      FUZZ_CHECK(note.result[0] != '\0');
    if (note.kind == NOTE_BELOW_RANGE || note.kind == NOTE_ABOVE_RANGE)
      FUZZ_CHECK(note.arg >= 0);  // the range's end it is taken as
    if (note.kind == NOTE_BYTE_ORDER_MARK) FUZZ_CHECK(note.line == 1 && i == 0);
  }
  int noted = 0;
  EchoSettingsNotes(*notes, CheckEcho, &noted);
  FUZZ_CHECK(noted == notes->count + (notes->total > notes->count ? 1 : 0));

  for (int i = 0; i < SETTING_KEYS; ++i)
    FUZZ_CHECK(Terminated(refused->text[i], REFUSED_TEXT_SIZE));
  int echoes = 0;
  EchoSettings(*settings, refused.get(), CheckEcho, &echoes);
  FUZZ_CHECK(echoes >= 5);

  // Whatever the file says, register 0x2F can only be asked for a fan
  // level or the hand-back, and the beep stays within what Beep takes.
  CheckRows(*settings);
  CheckPieces(text.get(), size, *settings);
  const LevelStep* table = settings->level_table;
  int count = 0;
  while (count < LEVEL_TABLE_SIZE && table[count].temp != -1) count++;
  for (int i = 0; i < count; ++i) {
    for (int delta = -1; delta <= 1; ++delta) {
      int64_t wide = static_cast<int64_t>(table[i].temp) + delta;
      if (wide < INT32_MIN || wide > INT32_MAX) continue;
      int t = static_cast<int>(wide);
      CheckChoice(table, count, t, 0x80, ModeBios);
      CheckChoice(table, count, t, 0x80, ModeSmart);
      CheckChoice(table, count, t, static_cast<uint8_t>(table[i].level), ModeSmart);
      CheckChoice(table, count, t, 0x10, ModeSmart);
    }
  }
  CheckChoice(table, count, 0, 0x07, ModeSmart);
  CheckChoice(table, count, 255, 0x00, ModeManual);
  return 0;
}
