// The child controls of one dialog, each found once. Under Wine every
// GetDlgItem is a round trip to the window server, and a cycle asks for a
// dozen and more; a dialog's controls live as long as the dialog itself.
#ifndef QUORVEL_UI_DIALOGCONTROLS_H
#define QUORVEL_UI_DIALOGCONTROLS_H

#include <windows.h>

class DialogControls {
 public:
  DialogControls();
  // `dialog`'s control, or NULL when it has none by that id (not kept, so a
  // control made later is still found). Another dialog than the last one
  // asked about starts the table anew; past its room a control is looked up
  // each time.
  HWND Find(HWND dialog, int id);

 private:
  static const int kRoom = 16;
  HWND dialog;
  int count;
  int ids[kRoom];
  HWND items[kRoom];
};

#endif
