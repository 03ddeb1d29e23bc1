// The machine known before the first write: its identity, its model row and
// the firmware's word, logged and handed to the EC layer; the EC's revision
// from the first reading.
// Where the firmware says no, the program runs as with active=0 from here
// on, so no mode, exit, guard, crash or override ever writes the EC; the gate
// in ec/ecmachine.h stands behind that.
#include <stdio.h>
#include <string.h>

#include "core/machineplan.h"
#include "core/maindialog.h"
#include "ec/ecmachine.h"

static_assert(sizeof(MainDialog::watch_reason) == FIRMWARE_REASON_TEXT, "the whole reason");

void MainDialog::KnowMachine() {
  MachineIdentity id;
  ReadMachineIdentity(id);
  const ModelTraits* model = LookUpModel(id.bios_version);
  FirmwareCheck check;
  CheckFirmware(id, model, check);
  MachinePlan plan;
  PlanMachine(id, model, check, settings.trust_ec, plan);
  for (int i = 0; i < plan.line_count; i++) AppendLog(plan.lines[i]);
  ec_machine = plan.ec;
  watch.dual_fan = plan.ec.dual_fan;
  start_quirk = plan.start_quirk;
  memcpy(watch_reason, plan.watch_reason, sizeof watch_reason);
  if (plan.watch_only) settings.active = 0;
}

// After a reading's answer: the first reading read the EC's revision.
void MainDialog::NoteEcRevision() {
  char line[MACHINE_LINE_SIZE];
  if (revision_logged || !FormatRevisionLine(line, sizeof line, ec_machine)) return;
  revision_logged = 1;
  AppendLog(line);
}
