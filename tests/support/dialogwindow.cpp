#include "tests/support/dialogwindow.h"

#include <stdio.h>

#include "res/messages.h"
#include "res/resource.h"

namespace {
INT_PTR CALLBACK InitOnly(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
}  // namespace

HWND CreateRealDialog(DLGPROC proc) {
  return CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_MAIN), NULL,
                            proc ? proc : InitOnly, 0);
}

RealDialog::RealDialog(DLGPROC proc) : window(CreateRealDialog(proc)) {}

RealDialog::~RealDialog() {
  if (window) DestroyWindow(window);
}

std::string ControlText(HWND window, int control) {
  static char buffer[16384];
  buffer[0] = '\0';
  GetDlgItemTextA(window, control, buffer, sizeof buffer);
  return buffer;
}

std::string EditState(HWND window, int control) {
  HWND edit = GetDlgItem(window, control);
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  char state[256];
  int n = snprintf(state, sizeof state, "sel %lu-%lu first %d limit %d modified %d undo %d", start,
                   end, (int)SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0),
                   (int)SendMessageA(edit, EM_GETLIMITTEXT, 0, 0),
                   (int)SendMessageA(edit, EM_GETMODIFY, 0, 0),
                   (int)SendMessageA(edit, EM_CANUNDO, 0, 0));
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(edit, bar, &info);
    n += snprintf(state + n, sizeof state - n, " bar %d: %d..%d page %u pos %d", bar, info.nMin,
                  info.nMax, info.nPage, info.nPos);
  }
  return ControlText(window, control) + "\n" + state;
}

bool ButtonChecked(HWND window, int control) {
  return SendDlgItemMessageA(window, control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool PumpMessages(DWORD ms, const std::function<bool()>& done, HWND dialog,
                  const std::function<void(const MSG&)>& seen) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    // Bounded by time too: a busy queue (timers, a dead EC) never empties.
    while (GetTickCount() - start < ms && PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
      if (seen) seen(m);
      if (dialog && m.message != WMU_QUIT && IsDialogMessageA(dialog, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (done && done()) return true;
    DWORD spent = GetTickCount() - start;
    if (spent >= ms) return false;
    MsgWaitForMultipleObjects(0, NULL, FALSE, ms - spent < 20 ? ms - spent : 20, QS_ALLINPUT);
  }
}

int TakeMessages(HWND window, UINT message) {
  MSG m;
  int n = 0;
  while (PeekMessageA(&m, window, message, message, PM_REMOVE)) n++;
  return n;
}

TextSetWatch* TextSetWatch::current = NULL;

TextSetWatch::TextSetWatch(HWND window, const std::vector<int>& ids) {
  current = this;
  for (int id : ids) {
    HWND control = GetDlgItem(window, id);
    controls.push_back(control);
    procs.push_back((WNDPROC)SetWindowLongPtrA(control, GWLP_WNDPROC, (LONG_PTR)Proc));
  }
}

TextSetWatch::~TextSetWatch() {
  for (size_t i = 0; i < controls.size(); i++)
    SetWindowLongPtrA(controls[i], GWLP_WNDPROC, (LONG_PTR)procs[i]);
  current = NULL;
}

int TextSetWatch::TakeWholeSets() {
  int n = whole_sets;
  whole_sets = 0;
  return n;
}

std::vector<int> TextSetWatch::Take() {
  std::vector<int> taken;
  taken.swap(set);
  return taken;
}

LRESULT CALLBACK TextSetWatch::Proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  for (size_t i = 0; i < current->controls.size(); i++) {
    if (current->controls[i] != control) continue;
    // A text edited in place, line by line, counts once as a set.
    int id = GetDlgCtrlID(control);
    bool edit = message == EM_REPLACESEL && (current->set.empty() || current->set.back() != id);
    if (message == WM_SETTEXT || edit) current->set.push_back(id);
    if (message == WM_SETTEXT) current->whole_sets++;
    return CallWindowProcA(current->procs[i], control, message, wparam, lparam);
  }
  return DefWindowProcA(control, message, wparam, lparam);
}
