// The text of a dialog's control, set only when it differs from what the
// control shows: setting an edit control's text lays it out and repaints it
// even when nothing changed, which is most of an idle cycle's cost.
#ifndef QUORVEL_UI_CONTROLTEXT_H
#define QUORVEL_UI_CONTROLTEXT_H

#include <windows.h>

// 1 when the text was set, 0 when the control already showed it (or
// `control` is NULL).
int SetControlText(HWND control, const char* text);

#endif
