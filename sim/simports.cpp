// The ACPI EC handshake as the EC side sees it. The EC makes progress only
// when the host reads the status port: latency is counted in status reads, so
// a test that counts polls sees the same traffic on every run.
#include "sim/simprotocol.h"
#include "sim/simstate.h"

namespace {

enum {
  RANGE_BYTE = 0x81,
  FLAP_STEP = 3,
};

uint32_t NextRandom(SimEcState& s) {
  // xorshift32: small, seeded, the same sequence on every platform.
  uint32_t x = s.rng ? s.rng : 0x9E3779B9u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  s.rng = x;
  return x;
}

uint32_t Junk(SimEcState& s) { return s.junk ? (NextRandom(s) & 0xFFFFFF00u) : 0; }

uint32_t Ok(SimEcState& s) { return Junk(s) | 1u; }

// A failure whose upper bits may be nonzero: only a reader of the low byte
// takes it for a failure.
uint32_t Fail(SimEcState& s) {
  s.counters.failed_calls++;
  return Junk(s) | (s.junk ? 0x100u : 0u);
}

bool IntermittentHit(SimEcState& s) {
  int32_t rate = s.fault[FAULT_INTERMITTENT];
  if (rate <= 0) return false;
  return (int32_t)(NextRandom(s) % 1000u) < rate;
}

uint8_t ValueToSend(SimEcState& s, int reg) {
  uint8_t v = SimHostRead(s, reg);
  if (s.fault[FAULT_RANGE] && reg == (s.fault[FAULT_RANGE] & 0xFF)) return RANGE_BYTE;
  if (s.fault[FAULT_FLAP] && reg == (s.fault[FAULT_FLAP] & 0xFF)) {
    s.flap_turn = !s.flap_turn;
    if (s.flap_turn) v = (uint8_t)(v + FLAP_STEP);
  }
  return v;
}

void Deliver(SimEcState& s, uint8_t v) {
  s.out_byte = v;
  s.obf = 1;
  s.obf_age = 0;
  s.out_pending = 0;
  s.counters.read_transactions++;
}

void StoreByHost(SimEcState& s, int reg, uint8_t v) {
  s.counters.write_transactions++;
  s.counters.reg_writes[reg & 0xFF]++;
  if (reg == SIM_REG_FAN) {
    s.counters.fan_write_log[s.counters.fan_writes % SIM_FAN_LOG] = v;
    s.counters.fan_writes++;
    if (s.fault[FAULT_FAN_REFUSE]) return;
    if (s.fault[FAULT_FAN_ALTER]) v = (uint8_t)(v ^ (s.fault[FAULT_FAN_ALTER] & 0xFF));
  }
  SimHostStore(s, reg, v);
}

// The EC takes the byte in its input buffer. A value read for the host
// arrives `late` status reads after the host saw IBF clear: at once, or after
// the host's data read, which then gets the stale byte.
void Take(SimEcState& s, bool at_write) {
  s.in_pending = 0;
  int b = s.in_byte;
  if (s.in_is_command) {
    // A new command ends whatever was under way, a late value included.
    s.command = (b == SIM_CMD_READ || b == SIM_CMD_WRITE) ? b : -1;
    s.target_reg = -1;
    s.out_pending = 0;
    return;
  }
  if (s.command == SIM_CMD_READ && s.target_reg < 0) {
    s.target_reg = b;
    uint8_t v = ValueToSend(s, b);
    s.command = -1;
    int32_t late = s.fault[FAULT_LATE];
    if (late > 0) {
      s.out_pending = 1;
      s.out_countdown = late + (at_write ? 1 : 0);
      s.out_next = v;
    } else {
      Deliver(s, v);
    }
  } else if (s.command == SIM_CMD_WRITE && s.target_reg < 0) {
    s.target_reg = b;
  } else if (s.command == SIM_CMD_WRITE) {
    StoreByHost(s, s.target_reg, (uint8_t)b);
    s.command = -1;
  }
  // Data with no command is dropped, as an idle EC does.
}

void HostWrite(SimEcState& s, bool is_command, int b) {
  s.in_pending = 1;
  s.in_is_command = is_command;
  s.in_byte = b;
  int32_t n = s.latency;
  if (s.fault[FAULT_IBF_STUCK]) n = SIM_LATENCY_NEVER;
  if (n >= 0 && s.fault[FAULT_SLOW] > 0) n += s.fault[FAULT_SLOW];
  s.in_countdown = n;
  if (n == 0) Take(s, true);
}

uint8_t StatusRead(SimEcState& s) {
  if (s.out_pending && --s.out_countdown <= 0) Deliver(s, s.out_next);
  // An unread byte does not wait for ever: the EC drops it after a while, so
  // one transaction that left it fails the next one, not all that follow.
  if (s.obf && s.obf_expire > 0 && ++s.obf_age >= s.obf_expire) s.obf = 0;
  if (s.in_pending && !s.fault[FAULT_IBF_STUCK]) {
    if (s.in_countdown == 0)
      Take(s, false);
    else if (s.in_countdown > 0)
      s.in_countdown--;
  }
  uint8_t st = 0;
  if (s.obf || s.fault[FAULT_OBF_STUCK]) st |= SIM_ST_OBF;
  if (s.in_pending || s.fault[FAULT_IBF_STUCK]) st |= SIM_ST_IBF;
  return st;
}

}  // namespace

uint32_t SimPortGet(SimEcState& s, uint16_t port, uint32_t* value, uint8_t size) {
  if (!value || size != 1) return Fail(s);
  if (port == SIM_PORT_SC) {
    s.counters.status_reads++;
    if (s.fault[FAULT_STATUS_FAIL] || IntermittentHit(s)) return Fail(s);
    uint8_t st = s.fault[FAULT_DEAD] ? 0xFF : StatusRead(s);
    *value = Junk(s) | st;
    return Ok(s);
  }
  if (port == SIM_PORT_DATA) {
    s.counters.data_reads++;
    if (s.fault[FAULT_DATA_FAIL] || IntermittentHit(s)) return Fail(s);
    uint8_t b = 0xFF;
    if (!s.fault[FAULT_DEAD]) {
      b = s.out_byte;
      if (!s.fault[FAULT_OBF_STUCK]) s.obf = 0;
    }
    *value = Junk(s) | b;
    return Ok(s);
  }
  // Nothing else answers: the bus floats high.
  s.counters.other_port_calls++;
  *value = 0xFF;
  return Ok(s);
}

uint32_t SimPortSet(SimEcState& s, uint16_t port, uint32_t value, uint8_t size) {
  if (size != 1) return Fail(s);
  if (port != SIM_PORT_SC && port != SIM_PORT_DATA) {
    s.counters.other_port_calls++;
    return Ok(s);
  }
  s.counters.port_writes++;
  if (s.fault[FAULT_WRITE_FAIL] || IntermittentHit(s)) return Fail(s);
  if (!s.fault[FAULT_DEAD]) HostWrite(s, port == SIM_PORT_SC, (int)(value & 0xFF));
  return Ok(s);
}
