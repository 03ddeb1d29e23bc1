// A verified reading carried out in the window: the decision is window-free
// (core/decision.h); here its texts reach the controls, its lines the log
// and the balloons, and its command the EC thread.
#include <stdio.h>

#include "core/decision.h"
#include "core/maindialog.h"
#include "res/resource.h"
#include "text/boundedtext.h"
#include "ui/controltext.h"

void MainDialog::ProcessSample() {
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
  snprintf(short_status, sizeof short_status, "%s", d.texts.short_text);
  SetControlText(controls.Find(window, IDC_FAN_SPEED), d.texts.fan_speed);
  SetControlText(controls.Find(window, IDC_MAX_TEMP), d.texts.max_temp);
  SetControlText(controls.Find(window, IDC_TEMPERATURES), d.texts.temperatures);
  snprintf(status_line, sizeof status_line, "%s", d.texts.status_line);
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
}

// The fan at a level the program keeps, written or found so: armed now, not
// only before the next write (which may never come while the level is the
// one wanted).
void MainDialog::HoldWatch() {
  if (!watch.regulating) ArmWatch();
}
