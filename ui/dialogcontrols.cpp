#include "ui/dialogcontrols.h"

DialogControls::DialogControls() : dialog(NULL), count(0), ids(), items() {}

HWND DialogControls::Find(HWND owner, int id) {
  if (owner != dialog) {
    dialog = owner;
    count = 0;
  }
  for (int i = 0; i < count; i++)
    if (ids[i] == id) return items[i];
  HWND item = dialog ? GetDlgItem(dialog, id) : NULL;
  if (item && count < kRoom) {
    ids[count] = id;
    items[count] = item;
    count++;
  }
  return item;
}
