// The real main dialog 9000 from the test's own copy of the resources, and
// bounded message pumping in the manner of Wine's own flush_events.
#ifndef QUORVEL_TESTS_SUPPORT_DIALOGWINDOW_H
#define QUORVEL_TESTS_SUPPORT_DIALOGWINDOW_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Dialog 9000, hidden, with a procedure that only answers WM_INITDIALOG (or
// `proc`). The caller destroys it.
HWND CreateRealDialog(DLGPROC proc = NULL);

// The same, destroyed with the object.
class RealDialog {
 public:
  explicit RealDialog(DLGPROC proc = NULL);
  ~RealDialog();
  RealDialog(const RealDialog&) = delete;
  RealDialog& operator=(const RealDialog&) = delete;
  HWND window;
};

// A control's text, up to 16 KiB.
std::string ControlText(HWND window, int control);
// Everything of an edit control a user sees or a later edit reads: its
// text, selection, first visible line (a single-line edit's first visible
// character), typing limit, modified and undo flags and scroll bars.
std::string EditState(HWND window, int control);
bool ButtonChecked(HWND window, int control);

// Handles this thread's messages as the program's loop would (keyboard
// messages through `dialog` when given, WMU_QUIT dispatched past it) for up to `ms`, waking at
// least every 20 ms to ask `done`; true as soon as `done` holds. `seen` watches every message
// before it is dispatched.
bool PumpMessages(DWORD ms, const std::function<bool()>& done = nullptr, HWND dialog = NULL,
                  const std::function<void(const MSG&)>& seen = nullptr);

// Removes and counts the messages `message` waiting for `window`.
int TakeMessages(HWND window, UINT message);

// Records, in order, which of the given controls of `window` were sent
// WM_SETTEXT, or edited in place (EM_REPLACESEL, once for edits in a row),
// while it lives (the controls are subclassed for that long).
// One at a time.
class TextSetWatch {
 public:
  TextSetWatch(HWND window, const std::vector<int>& controls);
  ~TextSetWatch();
  TextSetWatch(const TextSetWatch&) = delete;
  TextSetWatch& operator=(const TextSetWatch&) = delete;
  // The controls set since the last call, in order.
  std::vector<int> Take();
  // How many of those were WM_SETTEXT, since the last call.
  int TakeWholeSets();

 private:
  static LRESULT CALLBACK Proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
  std::vector<HWND> controls;
  std::vector<WNDPROC> procs;
  std::vector<int> set;
  int whole_sets = 0;
  static TextSetWatch* current;
};

#endif
