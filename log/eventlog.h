// The two places a log line goes: the log file and the log view of the main
// window.
#ifndef QUORVEL_LOG_EVENTLOG_H
#define QUORVEL_LOG_EVENTLOG_H

#include <windows.h>

// Appends `length` bytes of `line` to quorvel.log in the working directory.
// 1 when they all got there; 0 when the file could not be opened (held by
// another program without sharing, a link or a folder in its place) or
// written (a full disk).
int AppendLogFile(const char* line, int length);

// Once after a line did not reach the file, and again only after one did in
// between: 1 with the text that says so in `text`, for the window (the file
// can't take it). Else 0.
int TakeLogFileFailure(char* text, int size);

// Appends `line` to the log view 9200 of `window`, keeps its last 100 lines
// and scrolls to the end.
void AppendLogView(HWND window, const char* line);

// "[timestamp] text\r\n" with the local time now into `line`; its length.
int ComposeLogLine(char* line, int size, const char* text);

// One event to the file alone, for the processes and moments without a
// window: the guard, the start before the window, a crash.
void AppendLogFileLine(const char* text);

// One event: the line composed, to the file first (a line is kept even if
// the window is gone), then to the view.
void AppendLogLine(HWND window, const char* text);

#endif
