// A scripted EC behind the port seams: an ideal register file that answers
// the handshake at once, plus knobs that make single steps fail. It counts
// every access and records the register transactions, the sleeps and the
// beeps, so tests check the traffic instead of waiting for it or hearing it.
#ifndef QUORVEL_TESTS_EC_FAKE_PORTS_H
#define QUORVEL_TESTS_EC_FAKE_PORTS_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "ec/ecport.h"
#include "ec/seams.h"

struct FakePorts {
  uint8_t regs[256];
  uint8_t status = 0;           // extra status bits ORed into every status read
  int fail_status_read_at = 0;  // the n-th status read fails (1-based); 0 never
  bool fail_data_read = false;
  bool refuse_fan_write = false;  // register 0x2F keeps its byte on a write
  int fail_write_at = 0;          // the n-th port write fails (1-based); 0 never
  int fail_write_count = 1;       // and so many writes in a row from it
  int fail_read_of_reg = -1;      // data reads after this register number fail
  uint32_t fail_result = 0;       // what a failing call returns (low byte 0)
  uint32_t ok_result = 1;         // what a succeeding call returns
  int ibf_reads_left = 0;         // so many status reads still show IBF
  bool obf_pending = false;       // OBF shows until the next data read takes the byte
  // Called on every data read with the register being read; may change the
  // value or return false to make the read fail.
  std::function<bool(int reg, uint8_t& value)> on_data_read;

  int status_reads = 0, data_reads = 0, writes = 0, sleeps = 0, slept_ms = 0;
  std::vector<std::string> log;           // every access: "w66=80", "r62", "s", "z"
  std::vector<std::string> transactions;  // completed: "w2f=80", "r2f"
  std::vector<std::string> sounds;        // "beep 440/50", "sleep 200"
  std::vector<size_t> sound_at;           // for each sound, the transactions completed before it

  int PortCalls() const { return status_reads + data_reads + writes; }
  void Forget() {
    status_reads = data_reads = writes = sleeps = slept_ms = 0;
    log.clear();
    transactions.clear();
    sounds.clear();
    sound_at.clear();
  }

  // Command state of the ideal EC.
  int pending_cmd = -1, pending_reg = -1;
  uint8_t out = 0xFF;

  FakePorts() {
    memset(regs, 0, sizeof regs);
    current = this;
    port_get = Get;
    port_set = Set;
    sleep_ms = Sleep;
    beep_tone = Beep;
  }
  ~FakePorts() {
    ResetSeams();
    current = nullptr;
  }
  FakePorts(const FakePorts&) = delete;
  FakePorts& operator=(const FakePorts&) = delete;

  static inline FakePorts* current = nullptr;

  static uint32_t Get(uint16_t port, uint32_t* value, uint8_t size) {
    FakePorts& f = *current;
    if (size != 1) return f.fail_result;
    if (port == EC_SC) {
      f.status_reads++;
      f.log.push_back("s");
      if (f.fail_status_read_at && f.status_reads == f.fail_status_read_at) return f.fail_result;
      uint8_t st = f.status;
      if (f.ibf_reads_left > 0) {
        f.ibf_reads_left--;
        st |= EC_IBF;
      }
      if (f.obf_pending) st |= EC_OBF;
      *value = (*value & 0xFFFFFF00u) | st;
      return f.ok_result;
    }
    f.data_reads++;
    f.log.push_back("r62");
    f.obf_pending = false;
    if (f.fail_data_read || (f.fail_read_of_reg >= 0 && f.pending_reg == f.fail_read_of_reg))
      return f.fail_result;
    uint8_t v = f.out;
    if (f.on_data_read && !f.on_data_read(f.pending_reg, v)) return f.fail_result;
    *value = (*value & 0xFFFFFF00u) | v;
    f.transactions.push_back("r" + Hex((unsigned)f.pending_reg));
    return f.ok_result;
  }

  static uint32_t Set(uint16_t port, uint32_t value, uint8_t size) {
    FakePorts& f = *current;
    f.writes++;
    char text[16];
    snprintf(text, sizeof text, "w%02x=%02x", port, (unsigned)value);
    f.log.push_back(text);
    if (size != 1 || value > 0xFF) return f.fail_result;
    if (f.fail_write_at && f.writes >= f.fail_write_at &&
        f.writes < f.fail_write_at + f.fail_write_count)
      return f.fail_result;
    if (port == EC_SC) {
      f.pending_cmd = (int)value;
      f.pending_reg = -1;
    } else if (f.pending_cmd == RD_EC && f.pending_reg < 0) {
      f.pending_reg = (int)value;
      f.out = f.regs[value];
    } else if (f.pending_cmd == WR_EC && f.pending_reg < 0) {
      f.pending_reg = (int)value;
    } else if (f.pending_cmd == WR_EC) {
      if (!(f.refuse_fan_write && f.pending_reg == 0x2F)) f.regs[f.pending_reg] = (uint8_t)value;
      f.transactions.push_back("w" + Hex((unsigned)f.pending_reg) + "=" + Hex((unsigned)value));
      f.pending_cmd = -1;
    }
    return f.ok_result;
  }

  static void Sleep(uint32_t ms) {
    current->sleeps++;
    current->slept_ms += (int)ms;
    current->log.push_back("z");
    current->sounds.push_back("sleep " + std::to_string(ms));
    current->sound_at.push_back(current->transactions.size());
  }
  static void Beep(uint32_t freq, uint32_t ms) {
    current->sounds.push_back("beep " + std::to_string(freq) + "/" + std::to_string(ms));
    current->sound_at.push_back(current->transactions.size());
  }
  static std::string Hex(unsigned v) {
    char text[8];
    snprintf(text, sizeof text, "%02x", v);
    return text;
  }
};

#endif
