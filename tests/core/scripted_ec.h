// An ideal EC behind the port seams for the dialog tests: a register file
// that answers at once, a record of completed register transactions, and two
// faults: the fan register keeps its byte on a write, or data reads fail.
// Beeps and sleeps are recorded instead of sounded and waited.
#ifndef QUORVEL_TESTS_CORE_SCRIPTED_EC_H
#define QUORVEL_TESTS_CORE_SCRIPTED_EC_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ec/ecport.h"
#include "ec/seams.h"

struct ScriptedEc {
  uint8_t regs[256];
  bool refuse_fan_write = false;
  bool fail_data_reads = false;
  int port_calls = 0;
  std::vector<std::string> transactions;  // "w2f=80", "r2f"
  std::vector<std::string> sounds;        // "beep 440/50", "sleep 200"

  ScriptedEc() {
    memset(regs, 0, sizeof regs);
    current = this;
    port_get = Get;
    port_set = Set;
    sleep_ms = Sleep;
    beep_tone = Beep;
  }
  ~ScriptedEc() {
    ResetSeams();
    current = nullptr;
  }
  ScriptedEc(const ScriptedEc&) = delete;
  ScriptedEc& operator=(const ScriptedEc&) = delete;

  void Forget() {
    port_calls = 0;
    transactions.clear();
    sounds.clear();
  }

  static inline ScriptedEc* current = nullptr;

 private:
  int command = -1, reg = -1;
  uint8_t out = 0;

  static std::string Hex(unsigned v) {
    char text[8];
    snprintf(text, sizeof text, "%02x", v);
    return text;
  }

  static uint32_t Get(uint16_t port, uint32_t* value, uint8_t) {
    ScriptedEc& e = *current;
    e.port_calls++;
    if (port == EC_SC) {
      *value = 0;  // never busy, nothing waiting
      return 1;
    }
    if (e.fail_data_reads) return 0;
    *value = e.out;
    e.transactions.push_back("r" + Hex((unsigned)e.reg));
    e.command = -1;
    return 1;
  }

  static uint32_t Set(uint16_t port, uint32_t value, uint8_t) {
    ScriptedEc& e = *current;
    e.port_calls++;
    value &= 0xFF;
    if (port == EC_SC) {
      e.command = (int)value;
      e.reg = -1;
    } else if (e.reg < 0) {
      e.reg = (int)value;
      if (e.command == RD_EC) e.out = e.regs[value];
    } else if (e.command == WR_EC) {
      if (!(e.refuse_fan_write && e.reg == 0x2F)) e.regs[e.reg] = (uint8_t)value;
      e.transactions.push_back("w" + Hex((unsigned)e.reg) + "=" + Hex(value));
      e.command = -1;
    }
    return 1;
  }

  static void Sleep(uint32_t ms) { current->sounds.push_back("sleep " + std::to_string(ms)); }
  static void Beep(uint32_t freq, uint32_t ms) {
    current->sounds.push_back("beep " + std::to_string(freq) + "/" + std::to_string(ms));
  }
};

#endif
