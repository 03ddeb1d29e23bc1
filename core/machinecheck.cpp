// The machine known before the first write: its identity and model row, the
// EC's revision and the firmware's word, logged and handed to the EC layer.
// Where the firmware says no, the program runs as with active=0 from here
// on, so no mode, exit, guard, crash or override ever writes the EC; the gate
// in ec/ecmachine.h stands behind that.
#include <stdio.h>
#include <string.h>

#include "core/machineplan.h"
#include "core/maindialog.h"
#include "ec/acquire.h"

static_assert(sizeof(MainDialog::watch_reason) == FIRMWARE_REASON_TEXT, "the whole reason");

void MainDialog::KnowMachine() {
  MachineIdentity id;
  ReadMachineIdentity(id);
  const ModelTraits* model = LookUpModel(id.bios_version);
  FirmwareCheck check;
  CheckFirmware(id, model, check);
  uint8_t revision = 0;
  int bus_report = 0;
  int revision_read = ReadEcRevision(ec_lock, shared_bus, &revision, &bus_report);
  NoteSharedBus(bus_report);

  MachinePlan plan;
  PlanMachine(id, model, check, settings.trust_ec, revision_read, revision, plan);
  for (int i = 0; i < plan.line_count; i++) AppendLog(plan.lines[i]);
  ec_machine = plan.ec;
  watch.dual_fan = plan.ec.dual_fan;
  start_quirk = plan.start_quirk;
  memcpy(watch_reason, plan.watch_reason, sizeof watch_reason);
  if (plan.watch_only) settings.active = 0;
}
