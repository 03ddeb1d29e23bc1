#include "core/overheat.h"
#include "text/format.h"

#include <stdio.h>
#include <string.h>

OverheatAction StepOverheat(OverheatState& state, int critical_temp, int hysteresis, int max_temp,
                            int fan_control, OverheatRole role) {
  OverheatAction action;
  memset(&action, 0, sizeof action);
  if (critical_temp <= 0) {
    memset(&state, 0, sizeof state);
    return action;
  }

  if (!state.engaged) {
    if (max_temp < critical_temp) return action;
    memset(&state, 0, sizeof state);
    state.engaged = 1;
  } else if (max_temp < critical_temp - hysteresis) {
    if (++state.cool_readings >= OVERHEAT_COOL_READINGS) {
      // Only an override that took the fan says it ended; a warning alone
      // changed nothing.
      action.ended = state.alarmed;
      memset(&state, 0, sizeof state);
      return action;
    }
  } else {
    state.cool_readings = 0;
  }

  switch (role) {
    case OverheatRegulates:
      action.hold = 1;
      // The first command of a crossing is given even when the fan already
      // runs at the level: it puts the override on record.
      action.command = !state.alarmed || fan_control != OVERHEAT_LEVEL;
      action.alarm = !state.alarmed;
      state.alarmed = 1;
      break;
    case OverheatWatches:
      action.warn = !state.warned;
      state.warned = 1;
      break;
    case OverheatStandsAside:
      break;
  }
  return action;
}

void FormatOverheatWarning(char* buffer, size_t size, int max_temp, int critical_temp) {
  FormatText(buffer, size, "警告: 最高温度 %d℃ 已达临界温度 %d℃ (被动模式, 风扇未改变)", max_temp,
             critical_temp);
}

void FormatOverheatEnd(char* buffer, size_t size, int critical_temp, int hysteresis) {
  FormatText(buffer, size, "过热保护结束: 最高温度连续 %d 次低于 %d℃", OVERHEAT_COOL_READINGS,
             critical_temp - hysteresis);
}
