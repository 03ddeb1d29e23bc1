#include "ui/controltext.h"

#include <string.h>

namespace {

// Room for the longest text the program shows (the temperature list, 512
// bytes) and one byte more, so a longer text in the control reads as a
// difference rather than as an equal prefix.
const int kCompared = 1024;
// Lines a text may have to be edited line by line.
const int kMaxLines = 32;

// Splits `text` at its CR LF pairs: starts[i] and lengths[i] of each line,
// the last one after the final pair (empty then). The count, or -1 when the
// text holds a bare CR or LF (the control would count its lines otherwise)
// or more lines than fit.
int SplitLines(const char* text, int length, int* starts, int* lengths) {
  int count = 0, start = 0;
  for (int i = 0; i <= length; i++) {
    bool end = i == length;
    if (!end && text[i] != '\r' && text[i] != '\n') continue;
    if (!end && !(text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')) return -1;
    if (count == kMaxLines) return -1;
    starts[count] = start;
    lengths[count] = i - start;
    count++;
    start = i + 2;
    i++;
  }
  return count;
}

// An edit whose shown text has as many lines as `text` gets only the lines
// that differ, each replaced in place; then the caret, the scroll position
// and the modified flag go where setting the whole text leaves them. 0 when
// that can't be done. Positions come from the control by line, since they
// count bytes on Windows and characters under Wine. A single-line edit is
// one line: Wine lays it out once less than for the text set whole.
int ReplaceChangedLines(HWND item, const char* shown, int shown_length, const char* text,
                        int length) {
  char klass[16] = "";
  GetClassNameA(item, klass, sizeof klass);
  if (lstrcmpiA(klass, "Edit") != 0) return 0;
  int old_starts[kMaxLines], old_lengths[kMaxLines], new_starts[kMaxLines], new_lengths[kMaxLines];
  int lines = SplitLines(shown, shown_length, old_starts, old_lengths);
  if (lines < 1 || lines != SplitLines(text, length, new_starts, new_lengths)) return 0;
  // A wrapped line would make the control's lines differ from the text's.
  if (SendMessageA(item, EM_GETLINECOUNT, 0, 0) != lines) return 0;
  for (int i = 0; i < lines; i++) {
    if (old_lengths[i] == new_lengths[i] &&
        memcmp(shown + old_starts[i], text + new_starts[i], (size_t)new_lengths[i]) == 0)
      continue;
    char line[kCompared];
    memcpy(line, text + new_starts[i], (size_t)new_lengths[i]);
    line[new_lengths[i]] = '\0';
    LRESULT start = SendMessageA(item, EM_LINEINDEX, i, 0);
    LRESULT end = start + SendMessageA(item, EM_LINELENGTH, start, 0);
    SendMessageA(item, EM_SETSEL, start, end);
    SendMessageA(item, EM_REPLACESEL, FALSE, (LPARAM)line);
  }
  SendMessageA(item, EM_SETSEL, 0, 0);
  SendMessageA(item, EM_SCROLLCARET, 0, 0);
  SendMessageA(item, EM_SETMODIFY, FALSE, 0);
  return 1;
}

}  // namespace

int SetControlText(HWND item, const char* text) {
  if (!item) return 0;
  size_t length = strlen(text);
  if (length < (size_t)kCompared - 1) {
    char shown[kCompared];
    int n = GetWindowTextA(item, shown, kCompared);
    if (n >= 0 && (size_t)n == length && memcmp(shown, text, length) == 0) return 0;
    // Wine's edit control lays out every line of a text set whole, the
    // status line three times; a reading changes one or two lines of the
    // temperature list.
    if (n >= 0 && n < kCompared - 1 && ReplaceChangedLines(item, shown, n, text, (int)length))
      return 1;
  }
  SetWindowTextA(item, text);
  return 1;
}
