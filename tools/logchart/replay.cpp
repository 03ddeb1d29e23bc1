#include "tools/logchart/replay.h"

#include <string.h>

#include "core/decision.h"
#include "core/sampletext.h"

int ReadReplaySettings(FILE* file, Settings* settings, SettingsNotes* notes) {
  SetDefaultSettings(*settings);
  if (notes != NULL) ClearSettingsNotes(notes);
  int whole = ReadSettingsFile(*settings, file, notes);
  if (notes != NULL) NoteUnknownSensors(*settings, notes);
  return whole;
}

static void WriteNoteLine(void* report, const char* text) {
  fprintf(static_cast<FILE*>(report), "%s\n", text);
}

int WriteSettingsNotes(const SettingsNotes& notes, FILE* report) {
  int lines = notes.count + (notes.total > notes.count ? 1 : 0);
  EchoSettingsNotes(notes, WriteNoteLine, report);
  return lines;
}

static FanMode ModeOfCommand(CommandReason reason) {
  switch (reason) {
    case ReasonSmart:
      return ModeSmart;
    case ReasonModeSwitch:
      return ModeBios;
    case ReasonManual:
      return ModeManual;
    default:
      return ModeNone;
  }
}

static void LevelText(int level, char* out, size_t size) {
  if (level < 0)
    snprintf(out, size, "none");
  else
    snprintf(out, size, "0x%02x", (unsigned)level);
}

static void WriteTable(const Settings& settings, FILE* report) {
  fprintf(report, "table:");
  int i = 0;
  for (; i < LEVEL_TABLE_SIZE && settings.level_table[i].temp != -1; i++) {
    char level[16];
    LevelText(settings.level_table[i].level, level, sizeof level);
    fprintf(report, "%s %d C -> %s", i ? "," : "", (int)settings.level_table[i].temp, level);
  }
  if (i == 0) fprintf(report, " empty");
  fprintf(report, "; ignored sensors: %s\n",
          settings.ignore_sensors[0] ? settings.ignore_sensors : "none");
}

void ReplayLog(const LogData& data, const Settings& settings, FILE* report,
               ReplaySummary* summary) {
  memset(summary, 0, sizeof *summary);
  if (report) {
    WriteTable(settings, report);
    fprintf(report, "line      time  highest  fan byte  program  replay\n");
  }
  // The program starts with the previous mode BIOS; between logged commands
  // the mode is the one of the last command.
  FanMode previous = ModeBios;
  FanMode current = ModeNone;
  OverheatState overheat;
  int32_t refused = -1;
  DecisionCarry carry = {previous, overheat, refused};
  // Active, never locked: the replay asks what the table would command.
  Settings rules = settings;
  rules.active = 1;
  int run = -1;
  for (size_t i = 0; i < data.events.size(); i++) {
    const LogEvent& e = data.events[i];
    if (e.run != run) {
      run = e.run;
      previous = ModeBios;
      current = ModeNone;
      memset(&overheat, 0, sizeof overheat);
    }
    if (e.kind != LogSample) continue;
    int c = CommandAfter(data, i);
    CommandReason reason = c >= 0 ? data.events[c].reason : ReasonSmart;
    if (e.repeated || reason == ReasonMaxErrors || reason == ReasonClose) {
      // The exit and the read-error limit repeat an old sample.
      summary->other_modes++;
      continue;
    }
    EcSnapshot sample;
    memset(&sample, 0, sizeof sample);
    sample.fan_control = (uint8_t)e.fan;
    for (int s = 0; s < SENSOR_COUNT; s++) {
      sample.sensor_temp[s] = e.temps[s];
      sample.sensor_register[s] = sensor_map[s].reg;
      sample.sensor_label[s] = sensor_map[s].label;
    }
    // The program's own decision, in the mode its next command shows (or
    // the last one's when the next names none).
    FanMode mode = c >= 0 ? ModeOfCommand(reason) : current;
    DecisionInput in = {&sample, mode == ModeNone ? current : mode, "", 0};
    Decision d;
    Decide(rules, in, carry, d);
    // While the critical temperature holds the fan the table does not decide.
    if (d.overheat_holds) {
      summary->other_modes++;
      continue;
    }
    if (c >= 0 && mode == ModeNone) {
      summary->other_modes++;
      continue;
    }
    if (mode != ModeSmart) {
      summary->other_modes++;
      current = mode;
      continue;
    }
    int highest = d.max_temp;
    int program = c >= 0 ? data.events[c].level : -1;
    int replay = d.command ? d.level : -1;
    summary->decisions++;
    if (replay != program) {
      summary->differences++;
      if (report) {
        char clock[16], was[16], would[16];
        snprintf(clock, sizeof clock, "%02d:%02d:%02d", e.time_of_day / 3600,
                 e.time_of_day / 60 % 60, e.time_of_day % 60);
        LevelText(program, was, sizeof was);
        LevelText(replay, would, sizeof would);
        fprintf(report, "%4d  %s  %4d C       0x%02x     %4s    %4s\n", e.line, clock, highest,
                (unsigned)e.fan, was, would);
      }
    }
    current = ModeSmart;
  }
  if (report) {
    fprintf(report,
            "%d smart-mode samples, %d would have differed; %d samples not replayed (another mode, "
            "or the exit)\n",
            summary->decisions, summary->differences, summary->other_modes);
  }
}
