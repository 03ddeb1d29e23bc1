// Start state and settings of the simulated EC: the keys of the settings
// file, which the control channel accepts as well.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sim/simprotocol.h"
#include "sim/simstate.h"

const SimFaultInfo sim_fault_info[FAULT_COUNT] = {
    {"init_fail", 1},    {"dead", 1},          {"ibf_stuck", 1},  {"obf_stuck", 1},
    {"status_fail", 1},  {"data_fail", 1},     {"write_fail", 1}, {"fan_refuse", 1},
    {"fan_alter", 0x01}, {"range", 0x78},      {"flap", 0x78},    {"slow", 30},
    {"late", 1},         {"intermittent", 50},
};

namespace {

enum { MAX_LATENCY = 1000000 };

void Note(SimEcState& s, const char* what, const char* text) {
  snprintf(s.note, sizeof s.note, "%s: %s", what, text);
}

// A whole-text integer, decimal or 0x-hex, within [lo, hi].
bool ParseInt(const char* text, long lo, long hi, long* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  long v = strtol(text, &end, 0);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool IsSensorReg(long reg) {
  for (int i = 0; i < SIM_SENSORS; i++)
    if (sim_sensor_regs[i] == reg) return true;
  return false;
}

// "7d 7f c3", "0x7D,0x7F", or "none".
bool ParseAbsent(SimEcState& s, const char* text) {
  uint8_t absent[256];
  memset(absent, 0, sizeof absent);
  if (strcmp(text, "none") != 0) {
    const char* p = text;
    while (*p) {
      while (*p == ' ' || *p == ',' || *p == '\t') p++;
      if (!*p) break;
      char* end = nullptr;
      long reg = strtol(p, &end, 16);
      if (end == p || !IsSensorReg(reg)) return false;
      absent[reg] = 1;
      p = end;
      if (*p && *p != ' ' && *p != ',' && *p != '\t') return false;
    }
  }
  memcpy(s.absent, absent, sizeof absent);
  return true;
}

bool ParseChannel(SimEcState& s, const char* text) {
  size_t n = strlen(text);
  if (n == 0 || n >= sizeof s.channel) return false;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)text[i];
    if (!isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  }
  memcpy(s.channel, text, n + 1);
  return true;
}

int FaultByName(const char* name) {
  for (int i = 0; i < FAULT_COUNT; i++)
    if (strcmp(sim_fault_info[i].name, name) == 0) return i;
  return -1;
}

// "on" (the default parameter), "off", or a parameter of its own.
bool ParseFault(SimEcState& s, int fault, const char* text) {
  long v;
  if (strcmp(text, "on") == 0)
    v = sim_fault_info[fault].default_param;
  else if (strcmp(text, "off") == 0)
    v = 0;
  else if (!ParseInt(text, 0, MAX_LATENCY, &v))
    return false;
  s.fault[fault] = (int32_t)v;
  return true;
}

}  // namespace

void SimInit(SimEcState& s) {
  memset(&s, 0, sizeof s);
  s.magic = SIM_MAGIC;
  s.version = SIM_VERSION;
  s.size = sizeof s;
  s.seed = 1;
  s.rng = 1;
  s.ambient = 25;
  s.profile = PROFILE_CYCLE;
  s.load = 30;
  s.period_s = 240;
  s.latency = 0;
  s.obf_expire = 150;
  s.junk = 1;
  // A T43 has no sensors behind these.
  s.absent[0x7D] = s.absent[0x7F] = s.absent[0xC3] = 1;
  snprintf(s.channel, sizeof s.channel, "%s", SIM_DEFAULT_CHANNEL);
  s.regs[SIM_REG_FAN] = SIM_FAN_AUTO;
  s.command = -1;
  s.target_reg = -1;
  s.out_byte = 0xFF;
  SimRestart(s);
}

int SimApplySetting(SimEcState& s, const char* key, const char* value) {
  long v;
  bool ok = false;
  if (strcmp(key, "seed") == 0) {
    ok = ParseInt(value, 0, 0x7FFFFFFFL, &v);
    if (ok) s.seed = s.rng = (uint32_t)v;
  } else if (strcmp(key, "fan") == 0) {
    ok = ParseInt(value, 0, 255, &v);
    if (ok) s.regs[SIM_REG_FAN] = (uint8_t)v;
  } else if (strcmp(key, "ambient") == 0) {
    ok = ParseInt(value, -20, 60, &v);
    if (ok) s.ambient = (int32_t)v;
  } else if (strcmp(key, "load") == 0) {
    ok = ParseInt(value, 0, 100, &v);
    if (ok) {
      s.load = (int32_t)v;
      s.profile = PROFILE_CONSTANT;
    }
  } else if (strcmp(key, "profile") == 0) {
    ok = strcmp(value, "constant") == 0 || strcmp(value, "cycle") == 0;
    if (ok) {
      s.profile = strcmp(value, "cycle") == 0 ? PROFILE_CYCLE : PROFILE_CONSTANT;
      s.profile_start_ms = s.clock_ms;
    }
  } else if (strcmp(key, "period") == 0) {
    ok = ParseInt(value, 10, 3600, &v);
    if (ok) s.period_s = (int32_t)v;
  } else if (strcmp(key, "latency") == 0) {
    ok = strcmp(value, "never") == 0;
    if (ok)
      s.latency = SIM_LATENCY_NEVER;
    else if ((ok = ParseInt(value, -1, MAX_LATENCY, &v)))
      s.latency = (int32_t)v;
  } else if (strcmp(key, "obf_expire") == 0) {
    ok = ParseInt(value, 0, MAX_LATENCY, &v);
    if (ok) s.obf_expire = (int32_t)v;
  } else if (strcmp(key, "junk") == 0) {
    ok = ParseInt(value, 0, 1, &v);
    if (ok) s.junk = (int32_t)v;
  } else if (strcmp(key, "machine") == 0) {
    for (int m = 0; m < MACHINE_COUNT && !ok; m++)
      if (strcmp(value, sim_machine_names[m]) == 0) {
        SimSetMachine(s, m);
        ok = true;
      }
  } else if (strcmp(key, "absent") == 0) {
    ok = ParseAbsent(s, value);
  } else if (strcmp(key, "channel") == 0) {
    ok = ParseChannel(s, value);
  } else if (strncmp(key, "fault_", 6) == 0) {
    int fault = FaultByName(key + 6);
    if (fault < 0) {
      Note(s, key, "no such fault");
      return 0;
    }
    ok = ParseFault(s, fault, value);
  } else {
    Note(s, key, "no such setting");
    return 0;
  }
  if (!ok) Note(s, key, "bad value");
  return ok ? 1 : 0;
}

namespace {

// Copies [b, e) without the blanks around it into out (bounded).
void Trimmed(const char* b, const char* e, char* out, size_t size) {
  while (b < e && isspace((unsigned char)*b)) b++;
  while (e > b && isspace((unsigned char)e[-1])) e--;
  size_t n = (size_t)(e - b);
  if (n >= size) n = size - 1;
  memcpy(out, b, n);
  out[n] = '\0';
}

}  // namespace

int SimLoadSettings(SimEcState& s, const char* text) {
  int bad = 0;
  const char* line = text;
  while (line && *line) {
    const char* end = strchr(line, '\n');
    if (!end) end = line + strlen(line);
    const char* cut = line;
    while (cut < end && *cut != '#' && *cut != ';') cut++;
    const char* eq = (const char*)memchr(line, '=', (size_t)(cut - line));
    char key[64], value[192];
    Trimmed(line, eq ? eq : cut, key, sizeof key);
    if (eq) {
      Trimmed(eq + 1, cut, value, sizeof value);
      if (!SimApplySetting(s, key, value)) bad++;
    } else if (key[0] && key[0] != '[') {  // a [section] line is welcome
      Note(s, key, "no '='");
      bad++;
    }
    line = *end ? end + 1 : end;
  }
  return bad;
}

int SimStartState(SimEcState& s, const char* text) {
  SimInit(s);
  int bad = SimLoadSettings(s, text);
  SimRestart(s);
  return bad;
}
