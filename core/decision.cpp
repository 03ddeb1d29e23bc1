#include "core/decision.h"

#include <stdio.h>
#include <string.h>

#include "core/smartlevel.h"
#include "ui/balloonpacer.h"

namespace {

void Ask(Decision& out, const char* text, int level) {
  out.command = 1;
  out.command_text = text;
  out.level = level;
}

void AddLine(Decision& out, int balloon) { out.balloons[out.line_count++] = balloon; }

}  // namespace

void Decide(const Settings& settings, const DecisionInput& in, DecisionCarry& carry,
            Decision& out) {
  memset(&out, 0, sizeof out);
  const EcSnapshot& reading = *in.reading;
  out.max_temp = HighestTemperature(reading, settings.ignore_sensors);
  int f = reading.fan_control;
  FanMode now = in.mode;
  // Any write sets such an EC right, so smart mode takes the fan over as
  // from the firmware, the level the temperature calls for even when it is 7.
  int firmware_regulates = in.start_quirk && f == START_QUIRK_BYTE;
  if (firmware_regulates) f = 0x80;

  OverheatRole role = OverheatStandsAside;
  if (settings.active == 0)
    role = OverheatWatches;
  else if (!in.fan_locked && (now == ModeSmart || now == ModeManual))
    role = OverheatRegulates;
  OverheatAction action = StepOverheat(carry.overheat, settings.critical_temp,
                                       settings.critical_hysteresis, out.max_temp, f, role);

  BuildSampleTexts(reading, out.max_temp, !(f & 0x80) && now == ModeSmart, out.texts);
  if (action.hold) MarkOverheat(out.texts);

  if (now != ModeManual) carry.refused_manual = -1;
  if (action.warn) {
    FormatOverheatWarning(out.lines[out.line_count], DECISION_LINE_SIZE, out.max_temp,
                          settings.critical_temp);
    AddLine(out, BALLOON_CRITICAL_START);
  }
  if (action.ended) {
    FormatOverheatEnd(out.lines[out.line_count], DECISION_LINE_SIZE, settings.critical_temp,
                      settings.critical_hysteresis);
    AddLine(out, BALLOON_CRITICAL_END);
  }
  if (action.command) {
    Ask(out, "过热保护", OVERHEAT_LEVEL);
    out.overheat_alarm = action.alarm;
    out.safety = 1;
  }
  out.overheat_holds = action.hold;
  if (!action.hold) {
    switch (now) {
      case ModeBios:
        if (f != 0x80) Ask(out, "模式切换", 0x80);
        break;
      case ModeSmart: {
        int candidate = ChooseSmartLevel(settings.level_table, out.max_temp, (uint8_t)f,
                                         firmware_regulates ? (int)ModeBios : carry.previous_mode);
        if (candidate != -1) Ask(out, "智能", candidate);
        break;
      }
      case ModeManual: {
        int value = 0;
        // Text that does not parse stays silent, as it always did.
        if (!ParseManualLevel(in.manual_text, &value)) {
          carry.refused_manual = -1;
        } else if (!IsFanLevel(value)) {
          if (value != carry.refused_manual) {
            carry.refused_manual = value;
            out.refuse_manual = 1;
            FormatManualRefusal(out.refusal, sizeof out.refusal, value);
          }
        } else {
          carry.refused_manual = -1;
          if (value != f) Ask(out, "Manual", value);
        }
        break;
      }
      default:
        break;
    }
  }
  carry.previous_mode = now;
  // Whatever it keeps the fan at, written now or found so, a kill must hand
  // it back as after a write.
  out.holds_fan = settings.active && !in.fan_locked && !(f & 0x80);
}
