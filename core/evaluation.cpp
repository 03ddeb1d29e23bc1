#include <stdio.h>

#include "core/maindialog.h"
#include "core/overheat.h"
#include "core/sampletext.h"
#include "core/smartlevel.h"
#include "res/resource.h"
#include "ui/controltext.h"

int MainDialog::ApplySmartLevel() {
  int candidate =
      ChooseSmartLevel(settings.level_table, max_temp, state.fan_control, previous_mode);
  if (candidate == -1) return 0;
  CommandFan("智能", candidate, 0);
  return 1;
}

// Carries out the override's decision; 1 while it holds the fan.
int MainDialog::ApplyOverheat(const OverheatAction& action) {
  char line[256];
  if (action.warn) {
    FormatOverheatWarning(line, sizeof line, max_temp, settings.critical_temp);
    AppendLog(line);
    Notify(BALLOON_CRITICAL_START, line);
  }
  if (action.ended) {
    FormatOverheatEnd(line, sizeof line, settings.critical_temp, settings.critical_hysteresis);
    AppendLog(line);
    Notify(BALLOON_CRITICAL_END, line);
  }
  if (action.command)
    AskFanCommand("过热保护", OVERHEAT_LEVEL, 0, action.alarm ? AfterOverheatAlarm : AfterNothing,
                  1);
  return action.hold;
}

void MainDialog::RefuseManual(int value) {
  if (value == refused_manual) return;
  refused_manual = value;
  char message[256], timestamp[128] = "";
  FormatManualRefusal(message, sizeof message, value);
  FormatTimestamp(timestamp, sizeof timestamp);
  ShowLastCommand(message, timestamp);
  AppendLog(message);
}

void MainDialog::ProcessSample() {
  max_temp = HighestTemperature(state, settings.ignore_sensors);
  int f = state.fan_control;
  FanMode now = ModeFromRadios();

  OverheatRole role = OverheatStandsAside;
  if (settings.active == 0)
    role = OverheatWatches;
  else if (!fan_locked && (now == ModeSmart || now == ModeManual))
    role = OverheatRegulates;
  OverheatAction overheat_action = StepOverheat(overheat, settings.critical_temp,
                                                settings.critical_hysteresis, max_temp, f, role);

  SampleTexts texts;
  BuildSampleTexts(state, max_temp, !(f & 0x80) && now == ModeSmart, texts);
  if (overheat_action.hold) MarkOverheat(texts);
  // A text the control already shows is not set again: under Wine that
  // would lay out and repaint it, hidden or not, on every cycle.
  SetControlText(controls.Find(window, IDC_FAN_STATE), texts.fan_state);
  snprintf(short_status, sizeof short_status, "%s", texts.short_text);
  SetControlText(controls.Find(window, IDC_FAN_SPEED), texts.fan_speed);
  SetControlText(controls.Find(window, IDC_MAX_TEMP), texts.max_temp);
  SetControlText(controls.Find(window, IDC_TEMPERATURES), texts.temperatures);
  snprintf(status_line, sizeof status_line, "%s", texts.status_line);
  SetControlText(controls.Find(window, IDC_STATUS), status_line);

  if (now != ModeManual) refused_manual = -1;
  if (ApplyOverheat(overheat_action)) {
    previous_mode = mode;
    HoldWatch();
    return;
  }
  switch (now) {
    case ModeBios:
      if (f != 0x80) CommandFan("模式切换", 0x80, 0);
      break;
    case ModeSmart:
      ApplySmartLevel();
      break;
    case ModeManual: {
      char typed[16] = "";
      int value = 0;
      GetWindowTextA(controls.Find(window, IDC_MANUAL_LEVEL), typed, sizeof typed);
      // Text that does not parse stays silent, as it always did.
      if (!ParseManualLevel(typed, &value)) {
        refused_manual = -1;
      } else if (!IsFanLevel(value)) {
        RefuseManual(value);
      } else {
        refused_manual = -1;
        if (value != f) CommandFan("Manual", value, 0);
      }
      break;
    }
    default:
      break;
  }
  previous_mode = mode;
  HoldWatch();
}

// The fan at a level the program keeps, written or found so: a kill must
// hand it back as after a write, so the guard is armed now, not only before
// the next write (which may never come while the level is the one wanted).
void MainDialog::HoldWatch() {
  if (settings.active && !fan_locked && !(state.fan_control & 0x80) && !watch.regulating)
    ArmWatch();
}
