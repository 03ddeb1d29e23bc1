// The simulated embedded controller of a ThinkPad behind ports 0x62/0x66:
// the handshake, 256 registers, a thermal model and switchable faults.
//
// All of it lives in one plain struct with no pointers, so the port-driver
// DLL can keep it in named shared memory and another process can read and
// steer it. The functions here are window-free and take time from the caller.
#ifndef QUORVEL_SIM_SIMSTATE_H
#define QUORVEL_SIM_SIMSTATE_H

#include <stddef.h>
#include <stdint.h>

enum {
  SIM_MAGIC = 0x43455351,  // "QSEC"
  SIM_VERSION = 2,
  SIM_SENSORS = 12,
  SIM_FAN_LOG = 16,
  SIM_NOTE_SIZE = 128,
  SIM_CHANNEL_SIZE = 64,
  SIM_LATENCY_NEVER = -1,
};

// The control channel's name when the settings name none.
#define SIM_DEFAULT_CHANNEL "QuorvelSimEc"

// Faults. Each holds 0 when off, else its parameter (the default one for "on").
enum SimFault {
  FAULT_INIT_FAIL,     // InitializeWinIo fails, the parameter its Windows error
  FAULT_DEAD,          // no EC: the bus reads 0xFF, writes vanish
  FAULT_IBF_STUCK,     // IBF always set, bytes never taken
  FAULT_OBF_STUCK,     // OBF always set
  FAULT_STATUS_FAIL,   // GetPortVal on 0x66 fails
  FAULT_DATA_FAIL,     // GetPortVal on 0x62 fails
  FAULT_WRITE_FAIL,    // SetPortVal fails
  FAULT_FAN_REFUSE,    // writes of 0x2F are taken but not stored
  FAULT_FAN_ALTER,     // 0x2F stores the written byte XOR the parameter
  FAULT_RANGE,         // the register in the parameter reads 0x81
  FAULT_FLAP,          // the register in the parameter reads +0/+3 by turns
  FAULT_SLOW,          // every byte takes the parameter's status reads more
  FAULT_LATE,          // read values reach the output buffer after N status reads
  FAULT_INTERMITTENT,  // each driver call fails with parameter/1000 chance
  FAULT_COUNT
};

struct SimFaultInfo {
  const char* name;
  int32_t default_param;
};
extern const SimFaultInfo sim_fault_info[FAULT_COUNT];

enum SimProfile { PROFILE_CONSTANT = 0, PROFILE_CYCLE = 1 };

// The machines whose EC layouts the program must tell apart (`machine =`).
enum SimMachine {
  MACHINE_T43 = 0,  // revision 0, twelve sensors, one fan: as always
  MACHINE_NEWER,    // revision 3: sensors only at 0x78..0x7F, other bytes at 0xC0..0xC3
  MACHINE_P50,      // as the newer one, with two fans behind bit 0 of 0x31
  MACHINE_L380,     // as the newer one, regulated elsewhere: 0x2F means nothing
  MACHINE_T43_07,   // the T43 whose 0x2F reads 0x07 at boot while its curve runs
  MACHINE_COUNT
};
extern const char* const sim_machine_names[MACHINE_COUNT];

struct SimCounters {
  uint32_t status_reads, data_reads, port_writes, other_port_calls;
  uint32_t failed_calls;               // calls that a fault made fail
  uint32_t read_transactions;          // RD_EC that put a value into the output buffer
  uint32_t write_transactions;         // WR_EC whose value the EC took
  uint32_t fan_writes;                 // WR_EC of register 0x2F
  uint8_t fan_write_log[SIM_FAN_LOG];  // the host's values, fan_writes % 16 next
  uint32_t init_calls, shutdown_calls;
  uint32_t closed_port_calls;  // port calls that came while the driver was stopped
  uint32_t reg_writes[256];    // WR_EC per register whose value the EC took
};

struct SimEcState {
  // Header: a reader of shared memory checks all three.
  uint32_t magic, version, size;

  // Scenario.
  uint32_t seed;
  int32_t ambient;      // degrees C
  int32_t profile;      // SimProfile
  int32_t load;         // percent, for PROFILE_CONSTANT
  int32_t period_s;     // length of one PROFILE_CYCLE
  int32_t latency;      // status reads until the EC takes a byte; -1 never
  int32_t obf_expire;   // status reads an unread output byte survives; 0 ever
  int32_t junk;         // nonzero: junk in the upper 24 bits of results
  uint8_t absent[256];  // nonzero: a temperature register with no sensor
  int32_t fault[FAULT_COUNT];
  char channel[SIM_CHANNEL_SIZE];
  char note[SIM_NOTE_SIZE];  // the last settings or command problem

  // The register file; a pinned register keeps what the controller set.
  uint8_t regs[256];
  uint8_t pinned[256];

  // Handshake.
  int32_t in_pending, in_is_command, in_byte, in_countdown;
  int32_t command;     // RD_EC, WR_EC, or -1 idle
  int32_t target_reg;  // register of the command in progress, or -1
  uint8_t out_byte;    // output buffer, stale until a value arrives
  uint8_t obf;
  int32_t obf_age;
  int32_t out_pending, out_countdown;
  uint8_t out_next;
  int32_t flap_turn;
  uint32_t rng;

  // Model time and the thermal model.
  uint32_t clock_ms, step_rest_ms, profile_start_ms;
  uint32_t host_tick;  // the DLL's clock at the last sync
  int32_t host_tick_valid;
  int32_t driver_open;  // between InitializeWinIo and ShutdownWinIo; PawnIO: handles loaded
  double core;          // heat node behind the CPU sensor
  double temp[SIM_SENSORS];
  double rpm;

  // The machine of the scene and what it adds to the T43's EC.
  int32_t machine;      // SimMachine
  int32_t start_quirk;  // 0x2F shows 0x07 but the curve runs, until the host writes it
  uint8_t fan2;         // MACHINE_P50: the second fan's 0x2F
  double rpm2;

  SimCounters counters;
};

// The registers of the twelve temperatures, in the program's order.
extern const uint8_t sim_sensor_regs[SIM_SENSORS];

// The start state: the demo scenario, every fault off, counters zero.
void SimInit(SimEcState& s);

// One "key = value" setting (settings file and control). 1 if applied; else
// 0 with the reason in s.note.
int SimApplySetting(SimEcState& s, const char* key, const char* value);

// A settings text of lines "key = value"; '#' or ';' start comments. Returns
// the number of bad lines; the last reason is in s.note.
int SimLoadSettings(SimEcState& s, const char* text);

// The start state with a settings text applied (may be null), settled at the
// scenario's start. Returns the number of bad lines, as SimLoadSettings.
int SimStartState(SimEcState& s, const char* text);

// Puts the start state of the current scenario into registers and model.
void SimRestart(SimEcState& s);

// Sets up the machine's registers: its revision at 0xEF, the bytes that are
// no sensors, the start quirk's 0x07.
void SimSetMachine(SimEcState& s, int machine);

// A register as the host reads it: on the P50 with bit 0 of 0x31 set, 0x2F
// and 0x84/0x85 are the second fan's.
uint8_t SimHostRead(const SimEcState& s, int reg);

// A register the host wrote, by the machine's rules.
void SimHostStore(SimEcState& s, int reg, uint8_t value);

// Lets ms milliseconds of model time pass.
void SimAdvance(SimEcState& s, uint32_t ms);

// The port driver's two calls. Results as the driver gives them: only the low
// 8 bits count, and with s.junk the rest is noise.
uint32_t SimPortGet(SimEcState& s, uint16_t port, uint32_t* value, uint8_t size);
uint32_t SimPortSet(SimEcState& s, uint16_t port, uint32_t value, uint8_t size);

// The current load in percent, by profile and model time.
int SimCurrentLoad(const SimEcState& s);

// A control command, as the console tool takes it: "get", "get reg 2f",
// "set load 80", "set reg 78 90", "set reg 78 auto", "fault dead on",
// "reset counters", "restart". Writes its answer into out; 1 on success.
int SimCommand(SimEcState& s, int argc, const char* const* argv, char* out, size_t out_size);

// Words joined by single blanks into out (size > 0); 0 when they do not fit.
int SimJoinWords(int argc, const char* const* argv, char* out, size_t size);

#endif
