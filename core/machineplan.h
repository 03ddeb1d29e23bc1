// What the start makes of the machine before the first write: the model's
// row, the firmware's verdict and the owner's TrustEc become the EC layer's
// view of the machine, whether the program may regulate at all, and the
// lines that say so; the first reading then reads the EC's revision, and its
// line follows. Window-free.
#ifndef QUORVEL_CORE_MACHINEPLAN_H
#define QUORVEL_CORE_MACHINEPLAN_H

#include <stddef.h>
#include <stdint.h>

#include "ec/ecmachine.h"
#include "machine/firmware.h"
#include "machine/identity.h"
#include "machine/models.h"

enum {
  MACHINE_PLAN_LINES = 3,  // identity, model row, firmware
  MACHINE_LINE_SIZE = 384,
};

struct MachinePlan {
  EcMachine ec;                             // for ec_machine, its revision wanted
  int32_t watch_only;                       // no EC write ever: the program runs as with active=0
  int32_t start_quirk;                      // the first reading's 0x07 counts as the firmware's
  char watch_reason[FIRMWARE_REASON_TEXT];  // for the status line; "" when it may regulate
  int32_t line_count;
  char lines[MACHINE_PLAN_LINES][MACHINE_LINE_SIZE];
};

// `trust_ec` 1 lets a firmware the check did not recognise be regulated;
// never a model of another interface, where 0x2F means nothing.
void PlanMachine(const MachineIdentity& id, const ModelTraits* model, const FirmwareCheck& check,
                 int trust_ec, MachinePlan& out);

// The line of the EC's revision once the first reading read it (or could
// not: then the T43's twelve sensors); 0 while it is still to come.
int FormatRevisionLine(char* out, size_t size, const EcMachine& ec);

#endif
