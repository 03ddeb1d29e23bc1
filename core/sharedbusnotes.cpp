// The shared bus as the window thread sees it: opened after the settings,
// and each EC group's report logged here, never by the thread that met it.
#include "core/maindialog.h"

static void NoteToLog(void* dialog, const char* text) {
  static_cast<MainDialog*>(dialog)->AppendLog(text);
}

void MainDialog::OpenSharedBus() {
  if (!settings.share_ec_mutex) return;
  DWORD error = 0;
  DescribeBusOpen(shared_bus.Open(kIsaBusMutex, kEcMutex, &error), error, NoteToLog, this);
}

void MainDialog::NoteSharedBus(int bus_report) {
  DescribeBusReport(bus_report, &bus_streak, NoteToLog, this);
}
