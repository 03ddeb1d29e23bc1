#include <string.h>

#include "core/maindialog.h"
#include "log/eventlog.h"
#include "log/logtext.h"
#include "log/timestamp.h"
#include "res/resource.h"
#include "ui/controltext.h"

static_assert(sizeof(MainDialog::log_queue[0]) == LOG_LINE_SIZE, "a whole log line");

void MainDialog::FormatTimestamp(char* buffer, int size) { FormatLocalTimestamp(buffer, size); }

// The file gets the line at once. The view is the slow part (the edit
// control lays out and paints its whole text anew, up to a few hundred ms
// under Wine), so it gets one line per WMU_LOG, in order, and the window
// answers in between. A line the file could not take still reaches the
// view; a file that fails is said there and on the status line, once until
// a line gets through (the next reading's status then replaces it).
void MainDialog::AppendLog(const char* text) {
  char lines[2][LOG_LINE_SIZE];
  memset(lines, 0, sizeof lines);
  int length = ComposeLogLine(lines[0], sizeof lines[0], text);
  int count = 1;
  char failure[LOG_LINE_SIZE];
  if (!AppendLogFile(lines[0], length) && TakeLogFileFailure(failure, sizeof failure)) {
    ComposeLogLine(lines[1], sizeof lines[1], failure);
    count = 2;
    SetControlText(controls.Find(window, IDC_STATUS), failure);
  }
  for (int i = 0; i < count; i++) {
    if (log_queued == LOG_QUEUE_LINES) ShowQueuedLogLine();
    memcpy(log_queue[log_queued++], lines[i], sizeof lines[i]);
    if (log_queued == 1) PostMessageA(window, WMU_LOG, 0, 0);
  }
}

void MainDialog::ShowQueuedLogLine() {
  if (log_queued == 0) return;
  AppendLogView(window, log_queue[0]);
  log_queued--;
  memmove(log_queue[0], log_queue[1], sizeof log_queue[0] * (size_t)log_queued);
}

void MainDialog::ShowQueuedLog() {
  while (log_queued > 0) ShowQueuedLogLine();
}

void MainDialog::LogReading() {
  AppendLog(status_line);
  reading_log.Logged(GetTickCount());
}
