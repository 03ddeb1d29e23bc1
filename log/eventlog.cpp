#include <stdio.h>
#include <string.h>

#include "core/maindialog.h"
#include "log/logtext.h"
#include "log/timestamp.h"
#include "res/resource.h"

void MainDialog::FormatTimestamp(char* buffer, int size) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FormatTimestampAt(now, buffer, size);
}

void MainDialog::AppendLog(const char* text) {
  char timestamp[LOG_TIMESTAMP_SIZE];
  char line[LOG_LINE_SIZE];
  char view[LOG_VIEW_SIZE];
  memset(timestamp, 0, sizeof timestamp);
  memset(line, 0, sizeof line);
  memset(view, 0, sizeof view);

  FormatTimestamp(timestamp, sizeof timestamp);
  GetDlgItemTextA(window, IDC_LOG, view, sizeof view);
  int length = BuildLogLine(line, sizeof line, timestamp, text != NULL ? text : "");
  int caret = 0;
  int start = AppendToLogView(view, sizeof view, line, LOG_VIEW_LINES, &caret);

  // The file first: a line is kept even if the window is gone.
  FILE* file = fopen("quorvel.log", "ab");
  if (file != NULL) {
    fwrite(line, length, 1, file);
    fclose(file);
  }

  SetDlgItemTextA(window, IDC_LOG, view + start);
  SendDlgItemMessageA(window, IDC_LOG, EM_SETSEL, caret, caret);
  SendDlgItemMessageA(window, IDC_LOG, EM_LINESCROLL, 0, 9999);
}
