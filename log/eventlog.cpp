#include "log/eventlog.h"

#include <stdio.h>
#include <string.h>

#include "log/logtext.h"
#include "log/ownfile.h"
#include "log/timestamp.h"
#include "res/resource.h"
#include "text/format.h"

namespace {

const LONG kLinkInPlace = -1;
// Why the last line did not reach the file (its error, or kLinkInPlace), 0
// when it did; and whether that was said. Any thread: the crash writes too.
LONG file_failure = 0;
LONG failure_said = 0;

}  // namespace

// Opened for each line, as fopen "ab" did, so others may read, copy or move
// it between lines; appending only, the guard's lines land at the end too.
int AppendLogFile(const char* line, int length) {
  OwnFile file =
      OpenOwnFile("quorvel.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, 1);
  LONG failure = file.how == OWN_FILE_REFUSED ? kLinkInPlace : (LONG)file.error;
  if (file.handle != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    failure = 0;
    if (!WriteFile(file.handle, line, (DWORD)length, &written, NULL))
      failure = (LONG)GetLastError();
    else if (written != (DWORD)length)
      failure = ERROR_DISK_FULL;  // what a short write means for a file
    CloseHandle(file.handle);
  }
  if (failure == 0) InterlockedExchange(&failure_said, 0);
  InterlockedExchange(&file_failure, failure);
  return failure == 0;
}

int TakeLogFileFailure(char* text, int size) {
  LONG failure = file_failure;
  if (failure == 0 || InterlockedExchange(&failure_said, 1) != 0) return 0;
  char why[48];
  if (failure == kLinkInPlace)
    FormatText(why, sizeof why, "是链接或文件夹");  // a link or a folder
  else if (failure == ERROR_SHARING_VIOLATION || failure == ERROR_LOCK_VIOLATION)
    FormatText(why, sizeof why, "被其他程序占用");  // held by another program
  else if (failure == ERROR_DISK_FULL || failure == ERROR_HANDLE_DISK_FULL)
    FormatText(why, sizeof why, "磁盘已满");  // the disk is full
  else
    FormatText(why, sizeof why, "错误 %ld", failure);  // error n
  // "Can't write the log file quorvel.log (why): lines are shown only in the
  // window until it can be written again."
  FormatText(text, (size_t)size,
             "无法写入日志文件 quorvel.log (%s): 记录只显示在窗口中, 直到能再写入", why);
  return 1;
}

namespace {

// Past the end of any text the view holds: the control puts the caret at
// the end of its text.
const WPARAM kPastTheEnd = 0x7FFFFFFF;

// The whole text set anew, as the view was always written before it was
// edited in place; still the way when a cut can't be placed by edit lines.
void RewriteLogView(HWND window, char* view, const char* line) {
  int caret = 0;
  int start = AppendToLogView(view, LOG_VIEW_SIZE, line, LOG_VIEW_LINES, &caret);
  SetDlgItemTextA(window, IDC_LOG, view + start);
  SendDlgItemMessageA(window, IDC_LOG, EM_SETSEL, caret, caret);
  SendDlgItemMessageA(window, IDC_LOG, EM_LINESCROLL, 0, 9999);
}

}  // namespace

// Setting the whole text makes the control lay out and paint every line
// again: hundreds of milliseconds under Wine. So the oldest lines are cut
// and the new one is added in place, ending in the same text, caret and
// scroll position. The edit's positions count bytes on Windows and
// characters under Wine, so the cut is placed by line, never by byte.
void AppendLogView(HWND window, const char* line) {
  char view[LOG_VIEW_SIZE];
  memset(view, 0, sizeof view);
  GetDlgItemTextA(window, IDC_LOG, view, sizeof view);
  LogViewEdit edit = PlanLogViewAppend(view, sizeof view, line, LOG_VIEW_LINES);
  int whole = edit.drop == static_cast<int>(strlen(view));
  if (edit.drop > 0 && !whole && !edit.crlf_only) {
    RewriteLogView(window, view, line);
    return;
  }
  HWND control = GetDlgItem(window, IDC_LOG);
  // Wine's edit control draws each step of an edit on a shown window, tens
  // of milliseconds each, and goes on drawing under WM_SETREDRAW. So the
  // view's visible bit is cleared for the edit, as WM_SETREDRAW does on
  // Windows, and the view is drawn once afterwards.
  LONG style = GetWindowLongA(control, GWL_STYLE);
  bool shown = IsWindowVisible(control) != FALSE;
  if (shown) SetWindowLongA(control, GWL_STYLE, style & ~WS_VISIBLE);
  // The typing limit binds EM_REPLACESEL, though not the text set whole;
  // it is lifted for the edit and put back.
  LRESULT limit = SendMessageA(control, EM_GETLIMITTEXT, 0, 0);
  SendMessageA(control, EM_LIMITTEXT, 2 * LOG_VIEW_SIZE, 0);
  if (whole && edit.drop > 0) {
    SendMessageA(control, EM_SETSEL, 0, -1);
  } else if (edit.drop > 0) {
    LRESULT end = SendMessageA(control, EM_LINEINDEX, edit.drop_lines, 0);
    SendMessageA(control, EM_SETSEL, 0, end);
    SendMessageA(control, EM_REPLACESEL, FALSE, (LPARAM) "");
    SendMessageA(control, EM_SETSEL, kPastTheEnd, kPastTheEnd);
  } else {
    SendMessageA(control, EM_SETSEL, kPastTheEnd, kPastTheEnd);
  }
  SendMessageA(control, EM_REPLACESEL, FALSE, (LPARAM)(line + edit.skip));
  SendMessageA(control, EM_LIMITTEXT, limit, 0);
  SendMessageA(control, EM_SETSEL, edit.caret, edit.caret);
  SendMessageA(control, EM_LINESCROLL, 0, 9999);
  SendMessageA(control, EM_SETMODIFY, FALSE, 0);  // as a text set whole leaves it
  if (shown) {
    SetWindowLongA(control, GWL_STYLE, style);
    RedrawWindow(control, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
}

int ComposeLogLine(char* line, int size, const char* text) {
  char timestamp[LOG_TIMESTAMP_SIZE];
  memset(timestamp, 0, sizeof timestamp);
  FormatLocalTimestamp(timestamp, sizeof timestamp);
  return BuildLogLine(line, size, timestamp, text != NULL ? text : "");
}

void AppendLogLine(HWND window, const char* text) {
  char line[LOG_LINE_SIZE];
  memset(line, 0, sizeof line);
  int length = ComposeLogLine(line, sizeof line, text);
  AppendLogFile(line, length);
  AppendLogView(window, line);
}

void AppendLogFileLine(const char* text) {
  char line[LOG_LINE_SIZE];
  memset(line, 0, sizeof line);
  AppendLogFile(line, ComposeLogLine(line, sizeof line, text));
}
