// A verified reading carried out in the window: the decision is window-free
// (core/decision.h); here its texts reach the controls, its lines the log
// and the balloons, and its command the EC thread.
#include <stdio.h>

#include "core/decision.h"
#include "core/maindialog.h"
#include "log/timestamp.h"
#include "res/resource.h"
#include "text/boundedtext.h"
#include "ui/controltext.h"
#include "text/format.h"

void MainDialog::ProcessSample() {
  NoteVerifiedReading();
  FanMode now = ModeFromRadios();
  char typed[16] = "";
  if (now == ModeManual)
    GetWindowTextA(controls.Find(window, IDC_MANUAL_LEVEL), typed, sizeof typed);
  DecisionInput in = {&state, now, typed, fan_locked, start_quirk};
  DecisionCarry carry = {previous_mode, overheat, refused_manual};
  Decision d;
  Decide(settings, in, carry, d);
  start_quirk = 0;  // only the first reading
  max_temp = d.max_temp;

  // A text the control already shows is not set again: under Wine that
  // would lay out and repaint it, hidden or not, on every cycle.
  SetControlText(controls.Find(window, IDC_FAN_STATE), d.texts.fan_state);
  FormatText(short_status, sizeof short_status, "%s", d.texts.short_text);
  FormatText(verified_short, sizeof verified_short, "%s", d.texts.short_text);
  SetControlText(controls.Find(window, IDC_FAN_SPEED), d.texts.fan_speed);
  SetControlText(controls.Find(window, IDC_MAX_TEMP), d.texts.max_temp);
  SetControlText(controls.Find(window, IDC_TEMPERATURES), d.texts.temperatures);
  FormatText(status_line, sizeof status_line, "%s", d.texts.status_line);
  if (watch_reason[0]) {
    AppendText(status_line, sizeof status_line, " | 只监视: ");
    AppendText(status_line, sizeof status_line, watch_reason);
  }
  SetControlText(controls.Find(window, IDC_STATUS), status_line);

  for (int i = 0; i < d.line_count; i++) {
    AppendLog(d.lines[i]);
    Notify(d.balloons[i], d.lines[i]);
  }
  if (d.refuse_manual) {
    char timestamp[128] = "";
    FormatTimestamp(timestamp, sizeof timestamp);
    ShowLastCommand(d.refusal, timestamp);
    AppendLog(d.refusal);
  }
  if (d.command)
    AskFanCommand(d.command_text, d.level, 0, d.overheat_alarm ? AfterOverheatAlarm : AfterNothing,
                  d.safety ? 1 : -1);
  if (d.holds_fan) HoldWatch();
  // A command logs its reading; without one the log still gets the first
  // reading after failed ones, and a reading now and then, so it shows how
  // the temperature went.
  if (!d.command && (reading_unlogged ||
                     reading_log.Due(GetTickCount(), settings.log_readings, settings.cycle))) {
    LogReading();
    reading_unlogged = 0;
  }
}

// Readings are back: said once, and this reading is logged once, with its
// command or alone.
void MainDialog::NoteVerifiedReading() {
  GetLocalTime(&verified_at);
  if (failed_reads > 0) {
    char line[128];
    // EC readings are back, after N failed readings in a row
    FormatText(line, sizeof line, "EC 读数已恢复: 此前连续 %d 次读取失败", (int)failed_reads);
    AppendLog(line);
    reading_unlogged = 1;
  }
  failed_reads = 0;
}

// While readings fail the window and the tray tip keep the last verified
// values, marked with the time they were read.
void MainDialog::MarkValuesOld() {
  failed_reads++;
  if (verified_short[0] == '\0') return;  // nothing shown yet
  char at[32];
  char mark[64];
  FormatTimeText(verified_at, "HH:mm:ss", at, sizeof at);
  // old values, read at hh:mm:ss
  FormatText(mark, sizeof mark, " (旧值, 读于 %s)", at);
  FormatText(short_status, sizeof short_status, "%s", verified_short);
  AppendText(short_status, sizeof short_status, mark);
  char shown[sizeof status_line + sizeof mark];
  FormatText(shown, sizeof shown, "%s%s", status_line, mark);
  SetControlText(controls.Find(window, IDC_STATUS), shown);
}

// The fan at a level the program keeps, written or found so: armed now, not
// only before the next write (which may never come while the level is the
// one wanted).
void MainDialog::HoldWatch() {
  if (!watch.regulating) ArmWatch();
}
