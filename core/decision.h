// What one verified reading leads to, decided without the window: the texts
// to show, the lines to log with their balloons, the manual value to refuse,
// the fan command to ask and whether the program now holds the fan. The
// dialog carries it out; the log replay decides with it too. Window-free.
#ifndef QUORVEL_CORE_DECISION_H
#define QUORVEL_CORE_DECISION_H

#include <stdint.h>

#include "core/levels.h"
#include "core/overheat.h"
#include "core/sampletext.h"
#include "ec/ecsnapshot.h"
#include "settings/settings.h"

// What one reading leaves for the next, wherever its owner keeps it (the
// dialog's fields, the replay's locals).
struct DecisionCarry {
  FanMode& previous_mode;   // the mode of the last reading; BIOS after a start or a wake
  OverheatState& overheat;  // the critical-temperature override's
  int32_t& refused_manual;  // the manual value last shown as refused, or -1
};

struct DecisionInput {
  const EcSnapshot* reading;  // verified
  FanMode mode;               // the one the radios select now
  const char* manual_text;    // the manual level field's text
  int32_t fan_locked;         // a final hand-back was taken: no more commands
  // The first reading on a family whose 0x2F may read 0x07 at boot while the
  // firmware regulates: such a byte counts as the firmware's.
  int32_t start_quirk = 0;
};

enum {
  START_QUIRK_BYTE = 0x07,  // what 0x2F may read at boot on the IBM-era families
  DECISION_LINES = 2,       // the override's warning and its end
  DECISION_LINE_SIZE = 256,
};

struct Decision {
  int32_t max_temp;
  SampleTexts texts;  // marked while the override holds the fan
  // Logged before the command, each also raised as a balloon of its kind.
  int32_t line_count;
  char lines[DECISION_LINES][DECISION_LINE_SIZE];
  int32_t balloons[DECISION_LINES];  // BalloonKind
  // A manual value newly refused: shown and logged with its message.
  int32_t refuse_manual;  // 1 when `refusal` says it
  char refusal[DECISION_LINE_SIZE];
  // The fan command to ask.
  int32_t command;           // 1 when one is asked
  const char* command_text;  // its head in the log
  int32_t level;
  int32_t overheat_alarm;  // the override took over: the alarm once the EC took it
  int32_t safety;          // the override's level 7 (a hand-back is known by its 0x80)
  int32_t overheat_holds;  // the override holds the fan: the mode does not decide
  int32_t holds_fan;       // active operation keeps the fan at a level: arm the guard
};

void Decide(const Settings& settings, const DecisionInput& in, DecisionCarry& carry, Decision& out);

#endif
