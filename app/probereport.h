// The read-only probe's report: what an owner of another model sends so that
// the program can learn that model. Composing it is window-free.
#ifndef QUORVEL_APP_PROBEREPORT_H
#define QUORVEL_APP_PROBEREPORT_H

#include <stdint.h>

#include "ec/ecsnapshot.h"
#include "machine/firmware.h"
#include "machine/identity.h"
#include "machine/models.h"

enum {
  PROBE_REGISTER_COUNT = 21,
  PROBE_REPORT_SIZE = 4096,
  PROBE_TEXT = 160,
};

// 0x2F, 0x31, 0x84-0x85, 0x78-0x7F, 0xC0-0xC7, 0xEF, in the report's order.
extern const uint8_t kProbeRegisters[PROBE_REGISTER_COUNT];

struct ProbeFacts {
  char windows[PROBE_TEXT];   // "6.1 build 7601 Service Pack 1"
  int windows_64;             // a 32-bit program on 64-bit Windows
  const char* backend;        // the EC's way in: "WinIo"
  char driver_failure[1024];  // why the driver did not start; "" when it runs
  MachineIdentity id;
  const ModelTraits* model;  // LookUpModel's row, or null
  FirmwareCheck firmware;
  int verified;  // AcquireVerified's pair agreed
  EcSnapshot reading;
  int read[PROBE_REGISTER_COUNT];  // the raw read of that register succeeded
  uint8_t value[PROBE_REGISTER_COUNT];
};

// CR LF lines into `out`, cut to `size` without splitting a character.
void ComposeProbeReport(const ProbeFacts& facts, char* out, int size);

// 1 when WinMain's arguments ask for the probe: "/probe", blanks around it
// allowed, the letters in any case.
int IsProbeArgument(const char* arguments);

#endif
