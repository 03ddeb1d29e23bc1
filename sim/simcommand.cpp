// The control commands of the simulated EC, shared by the console tool and
// the client API so that both speak exactly one language.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sim/simprotocol.h"
#include "sim/simstate.h"

namespace {

struct Out {
  char* buf;
  size_t size, used;
};

void Put(Out& o, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Put(Out& o, const char* fmt, ...) {
  if (o.size == 0 || o.used + 1 >= o.size) return;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(o.buf + o.used, o.size - o.used, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  o.used += (size_t)n;
  if (o.used >= o.size) o.used = o.size - 1;  // cut, still terminated
}

struct Scalar {
  const char* name;
  uint32_t (*get)(const SimEcState&);
};

#define COUNTER(f)                                                   \
  {                                                                  \
#f, [](const SimEcState& s) -> uint32_t { return s.counters.f; } \
  }
const Scalar kScalars[] = {
    COUNTER(status_reads),
    COUNTER(data_reads),
    COUNTER(port_writes),
    COUNTER(other_port_calls),
    COUNTER(failed_calls),
    COUNTER(read_transactions),
    COUNTER(write_transactions),
    COUNTER(fan_writes),
    COUNTER(init_calls),
    COUNTER(shutdown_calls),
    COUNTER(closed_port_calls),
    {"clock_ms", [](const SimEcState& s) -> uint32_t { return s.clock_ms; }},
    {"load", [](const SimEcState& s) -> uint32_t { return (uint32_t)SimCurrentLoad(s); }},
    {"fan", [](const SimEcState& s) -> uint32_t { return s.regs[SIM_REG_FAN]; }},
    {"rpm",
     [](const SimEcState& s) -> uint32_t {
       return s.regs[SIM_REG_RPM_LOW] | s.regs[SIM_REG_RPM_HIGH] << 8;
     }},
    {"driver_open", [](const SimEcState& s) -> uint32_t { return (uint32_t)s.driver_open; }},
    {"machine", [](const SimEcState& s) -> uint32_t { return (uint32_t)s.machine; }},
    {"select_writes",
     [](const SimEcState& s) -> uint32_t { return s.counters.reg_writes[SIM_REG_FAN_SELECT]; }},
    {"fan2", [](const SimEcState& s) -> uint32_t { return s.fan2; }},
    {"rpm2", [](const SimEcState& s) -> uint32_t { return (uint32_t)(s.rpm2 + 0.5); }},
};
#undef COUNTER

bool ParseReg(const char* text, int* reg) {
  char* end = nullptr;
  long v = strtol(text, &end, 16);
  if (end == text || *end != '\0' || v < 0 || v > 255) return false;
  *reg = (int)v;
  return true;
}

void Summary(const SimEcState& s, Out& o) {
  for (const Scalar& k : kScalars) Put(o, "%s %u\n", k.name, (unsigned)k.get(s));
  Put(o, "temps");
  for (int i = 0; i < SIM_SENSORS; i++)
    Put(o, " %02x=%u", sim_sensor_regs[i], (unsigned)s.regs[sim_sensor_regs[i]]);
  Put(o, "\nfaults");
  int on = 0;
  for (int i = 0; i < FAULT_COUNT; i++)
    if (s.fault[i]) Put(o, " %s=%d", sim_fault_info[i].name, (int)s.fault[i]), on++;
  if (!on) Put(o, " none");
  Put(o, "\nfan_log");
  uint32_t n = s.counters.fan_writes, first = n > SIM_FAN_LOG ? n - SIM_FAN_LOG : 0;
  for (uint32_t i = first; i < n; i++) Put(o, " %02x", s.counters.fan_write_log[i % SIM_FAN_LOG]);
  Put(o, "\nnote %s\n", s.note);
}

int Get(const SimEcState& s, int argc, const char* const* argv, Out& o) {
  if (argc == 1) {
    Summary(s, o);
    return 1;
  }
  int reg;
  if (argc == 3 && strcmp(argv[1], "reg") == 0 && ParseReg(argv[2], &reg)) {
    Put(o, "%u\n", (unsigned)s.regs[reg]);
    return 1;
  }
  if (argc == 2)
    for (const Scalar& k : kScalars)
      if (strcmp(argv[1], k.name) == 0) {
        Put(o, "%u\n", (unsigned)k.get(s));
        return 1;
      }
  Put(o, "get: unknown value\n");
  return 0;
}

// "set reg R V" pins a register at V until "set reg R auto".
int SetReg(SimEcState& s, const char* reg_text, const char* value, Out& o) {
  int reg;
  if (!ParseReg(reg_text, &reg)) {
    Put(o, "set reg: bad register\n");
    return 0;
  }
  if (strcmp(value, "auto") == 0) {
    s.pinned[reg] = 0;
    return 1;
  }
  char* end = nullptr;
  long v = strtol(value, &end, 0);
  if (end == value || *end != '\0' || v < 0 || v > 255) {
    Put(o, "set reg: bad value\n");
    return 0;
  }
  s.regs[reg] = (uint8_t)v;
  // The fan byte is the host's register: the model reads it and never overwrites it.
  if (reg != SIM_REG_FAN) s.pinned[reg] = 1;
  return 1;
}

int Set(SimEcState& s, int argc, const char* const* argv, Out& o) {
  if (argc == 4 && strcmp(argv[1], "reg") == 0) return SetReg(s, argv[2], argv[3], o);
  if (argc < 3) {
    Put(o, "set: needs a key and a value\n");
    return 0;
  }
  // The rest of the line is the value, so "set absent 7d 7f" works.
  char value[192];
  if (!SimJoinWords(argc - 2, argv + 2, value, sizeof value)) {
    Put(o, "set: value too long\n");
    return 0;
  }
  if (strcmp(argv[1], "channel") == 0) {
    Put(o, "set: the channel is chosen in the settings file\n");
    return 0;
  }
  if (!SimApplySetting(s, argv[1], value)) {
    Put(o, "%s\n", s.note);
    return 0;
  }
  return 1;
}

}  // namespace

int SimJoinWords(int argc, const char* const* argv, char* out, size_t size) {
  size_t used = 0;
  out[0] = '\0';
  for (int i = 0; i < argc; i++) {
    int n = snprintf(out + used, size - used, "%s%s", i > 0 ? " " : "", argv[i]);
    if (n < 0 || (size_t)n >= size - used) return 0;
    used += (size_t)n;
  }
  return 1;
}

int SimCommand(SimEcState& s, int argc, const char* const* argv, char* out, size_t out_size) {
  Out o = {out, out_size, 0};
  if (out_size) out[0] = '\0';
  if (argc < 1) {
    Put(o, "no command\n");
    return 0;
  }
  const char* cmd = argv[0];
  if (strcmp(cmd, "get") == 0) return Get(s, argc, argv, o);
  if (strcmp(cmd, "set") == 0) return Set(s, argc, argv, o);
  if (strcmp(cmd, "fault") == 0 && argc == 3) {
    char key[64];
    snprintf(key, sizeof key, "fault_%s", argv[1]);
    if (SimApplySetting(s, key, argv[2])) return 1;
    Put(o, "%s\n", s.note);
    return 0;
  }
  if (strcmp(cmd, "reset") == 0 && argc == 2 && strcmp(argv[1], "counters") == 0) {
    memset(&s.counters, 0, sizeof s.counters);
    return 1;
  }
  if (strcmp(cmd, "restart") == 0 && argc == 1) {
    SimRestart(s);
    return 1;
  }
  Put(o, "unknown command: %s\n", cmd);
  return 0;
}
