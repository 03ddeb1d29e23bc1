#include "core/maindialog.h"
#include "res/resource.h"

FanMode MainDialog::ModeFromRadios() {
  // All three are asked before deciding.
  LRESULT bios = SendMessageA(controls.Find(window, IDC_MODE_BIOS), BM_GETCHECK, 0, 0);
  LRESULT smart = SendMessageA(controls.Find(window, IDC_MODE_SMART), BM_GETCHECK, 0, 0);
  LRESULT manual = SendMessageA(controls.Find(window, IDC_MODE_MANUAL), BM_GETCHECK, 0, 0);
  if (bios)
    mode = ModeBios;
  else if (smart)
    mode = ModeSmart;
  else if (manual)
    mode = ModeManual;
  else
    mode = ModeNone;
  return mode;
}

void MainDialog::ModeToRadios(int wanted) {
  SendMessageA(controls.Find(window, IDC_MODE_BIOS), BM_SETCHECK,
               wanted == ModeBios ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageA(controls.Find(window, IDC_MODE_SMART), BM_SETCHECK,
               wanted == ModeSmart ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageA(controls.Find(window, IDC_MODE_MANUAL), BM_SETCHECK,
               wanted == ModeManual ? BST_CHECKED : BST_UNCHECKED, 0);
}
