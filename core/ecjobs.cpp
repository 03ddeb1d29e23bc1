// The EC thread's work as the window thread keeps it: the queue of fan
// commands and readings, one job out at a time, and each reading's answer.
#include "core/maindialog.h"
#include "ec/acquire.h"
#include "ec/ecport.h"

namespace {

const char kReadWarning[] = "Warning: Can't read Status (possible conflict with other software)";

}  // namespace

int MainDialog::AcquireEcState(EcSnapshot& destination, int* bus_report) {
  return AcquireVerified(ec_lock, shared_bus, destination, bus_report);
}

// One job at a time goes to the EC thread; the window thread keeps the rest,
// in this order: the commands asked, then a reading held back for them, then
// a reading asked. So a command asked during a reading runs, and finishes,
// before that reading is looked at, as when the command waited for the lock.
void MainDialog::AskEcThread() {
  while (ec_job == EC_JOB_NONE) {
    if (command_count > 0) {
      running_command = commands[0];
      memmove(&commands[0], &commands[1], sizeof commands[0] * (size_t)(command_count - 1));
      command_count--;
      running_command.passive = settings.active == 0 || fan_locked != 0;
      if (running_command.passive) {
        // Nothing for the EC: only the announcement, played off this thread.
        if (settings.beep_freq != 0 && settings.beep_duration != 0 && worker.Running())
          worker.AskBeep((uint32_t)settings.beep_freq, (uint32_t)settings.beep_duration);
        FinishFanCommand(running_command, 0);
        continue;
      }
      FanJob job = {running_command.level, state.fan_control, (uint32_t)settings.beep_freq,
                    (uint32_t)settings.beep_duration, running_command.safety};
      // Before any write: whatever it does to the fan, it is handed back if
      // this process ends before a verified hand-back.
      ArmWatch();
      ec_job = EC_JOB_FAN;
      if (worker.Running())
        worker.AskFan(job);
      else
        PostMessageA(window, WMU_FAN_DONE, state.fan_control, 0);  // never reached the EC
    } else if (deferred_read >= 0) {
      WPARAM held = (WPARAM)deferred_read;
      deferred_read = -1;
      EndRead(held);
    } else if (read_wanted && !quitting) {
      read_wanted = 0;
      ec_job = EC_JOB_READING;
      if (worker.Running())
        worker.AskReading();
      else
        PostMessageA(window, WMU_READ_DONE, 0, 0);
    } else {
      return;
    }
  }
}

int MainDialog::EcBusy() {
  return ec_job != EC_JOB_NONE || read_wanted || deferred_read >= 0 || command_count > 0;
}

// Dropped while a reading is asked, out or held back.
void MainDialog::StartRead() {
  if (ec_job == EC_JOB_READING || read_wanted || deferred_read >= 0) return;
  read_wanted = 1;
  AskEcThread();
}

void MainDialog::ReadDone(WPARAM result, LPARAM bus_report) {
  ec_job = EC_JOB_NONE;
  NoteSharedBus((int)bus_report);
  if (exit_cancel) {
    // The exit gave this reading up: no failed reading, nothing to look
    // at; its hand-back comes next, with the EC's waits working again.
    exit_cancel = 0;
    ec_cancel = 0;
    AskEcThread();
    return;
  }
  // Handed over with the answer; the EC thread writes its copy again only
  // in the next reading job.
  state = worker.Reading();
  NoteEcRevision();
  deferred_read = result ? 1 : 0;
  AskEcThread();
}

void MainDialog::FanDone(WPARAM outcome, LPARAM bus_report) {
  ec_job = EC_JOB_NONE;
  NoteSharedBus((int)bus_report);
  FinishFanCommand(running_command, outcome);
  AskEcThread();
}

void MainDialog::EndRead(WPARAM result) {
  if (session.Paused()) return;  // a reading the hand-back cut short
  if (result) {
    read_errors = 0;
    limit_handed_back = 0;
    if (session.TakeWakeReport()) ReportWake();
    ProcessSample();
    return;
  }
  AppendLog(kReadWarning);
  MarkValuesOld();
  if (InWakeGrace()) return;  // the EC may still be busy waking
  read_errors++;
  // Once the EC took the hand-back the fan is the firmware's: the failed
  // readings that follow (the command itself asks for one at once) must not
  // write it again and again while the window stays open.
  if (read_errors > settings.max_read_errors && !limit_handed_back) {
    ModeToRadios(ModeBios);
    AskFanCommand("Max. Errors", 0x80, 0, AfterReadErrors);
  }
}
