#include "log/timestamp.h"

#include <stdio.h>
#include <string.h>

#include "log/logtext.h"
#include "text/format.h"

void FormatTimeText(const SYSTEMTIME& now, const char* picture, char* out, int size) {
  if (size <= 0) return;
  memset(out, 0, size);
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &now, picture, out, size) > 0) return;
  FormatText(out, size, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
}

void FormatDateText(const SYSTEMTIME& now, const char* picture, char* out, int size) {
  if (size <= 0) return;
  memset(out, 0, size);
  if (picture != NULL && picture[0] != '\0' &&
      GetDateFormatA(LOCALE_USER_DEFAULT, 0, &now, picture, out, size) > 0 && out[0] != '\0') {
    return;
  }
  FormatText(out, size, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
}

void FormatTimestampAt(const SYSTEMTIME& now, char* buffer, int size) {
  char time_picture[64] = "HH:mm:ss";
  char time_text[64];
  char date_picture[128] = "";
  char date_text[64];
  // A failed query may leave part of an answer behind.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, time_picture, sizeof time_picture) ==
      0) {
    FormatText(time_picture, sizeof time_picture, "HH:mm:ss");
  }
  FormatTimeText(now, time_picture, time_text, sizeof time_text);
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, date_picture, sizeof date_picture) ==
      0) {
    date_picture[0] = '\0';
  }
  FormatDateText(now, date_picture, date_text, sizeof date_text);
  ComposeTimestamp(buffer, size, date_text, time_text);
}

void FormatLocalTimestamp(char* buffer, int size) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FormatTimestampAt(now, buffer, size);
}
