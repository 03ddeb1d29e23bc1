#include "safetynet/runmarker.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "log/eventlog.h"
#include "log/logtext.h"
#include "log/ownfile.h"
#include "log/timestamp.h"
#include "text/format.h"

const char kRunMarkerFile[] = "quorvel.run";
const char kRunMarkerRefused[] =
    "运行标记 quorvel.run 是链接或文件夹, 不是本程序的文件: 不读取, 不写入, 不删除";

namespace {

// Held open while regulating: a refresh is then one positioned write, where
// opening, writing and closing the file cost three calls to the Wine server
// each cycle. Window thread; the crash hand-back takes it from any thread.
// Shared for reading only, so while it is held nobody can rename or delete
// it and put a link in its place. It is not held with DELETE access, which
// would shut out every reader that does not share deleting; its removal
// opens it anew, checked as when it was made, and deletes by that handle,
// so what goes is a plain file of ours, never what a name points to.
HANDLE marker = INVALID_HANDLE_VALUE;
DWORD marker_length = 0;  // of the text last written, window thread
LONG refusal_said = 0;    // any thread

// A link or a folder where the marker belongs is left as it is. Every
// cycle tries the marker again, so it is said once, and again only after a
// marker of ours was there in between. A name that is merely missing says
// nothing either way: a link to nothing looks missing to an open.
OwnFile Checked(OwnFile file) {
  if (file.how == OWN_FILE_REFUSED) {
    // "The run marker quorvel.run is a link or a folder, not the program's
    // own file: not read, not written, not deleted."
    if (InterlockedExchange(&refusal_said, 1) == 0) AppendLogFileLine(kRunMarkerRefused);
  } else if (file.how == OWN_FILE_OPENED || file.how == OWN_FILE_CREATED) {
    InterlockedExchange(&refusal_said, 0);
  }
  return file;
}

void DeleteAndClose(HANDLE file) {
  DeleteOnClose(file);
  CloseHandle(file);
}

}  // namespace

// The local time of the last refresh is its whole text, read back at the
// next start.
int MarkRegulating() {
  char now[LOG_TIMESTAMP_SIZE];
  FormatLocalTimestamp(now, sizeof now);
  return RefreshRunMarker(now);
}

int RefreshRunMarker(const char* when) {
  char text[LOG_TIMESTAMP_SIZE + 2];
  FormatText(text, sizeof text, "%s\r\n", when);
  DWORD length = (DWORD)strlen(text);
  if (marker == INVALID_HANDLE_VALUE) {
    OwnFile file = Checked(OpenOwnFile(kRunMarkerFile, GENERIC_WRITE, FILE_SHARE_READ, 1));
    if (file.handle == INVALID_HANDLE_VALUE) return 0;
    marker = file.handle;
    marker_length = file.how == OWN_FILE_CREATED ? 0 : 0x7FFFFFFF;  // cut what was there
  }
  OVERLAPPED at;
  memset(&at, 0, sizeof at);  // offset 0; the handle is synchronous
  DWORD written = 0;
  int ok = WriteFile(marker, text, length, &written, &at) && written == length;
  if (ok && length < marker_length)
    ok = SetFilePointer(marker, (LONG)length, NULL, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
         SetEndOfFile(marker);
  marker_length = ok ? length : 0x7FFFFFFF;  // unknown: cut at the next refresh
  return ok;
}

// The guard, and a run whose marker could not be made, never held it.
void RemoveRunMarker() {
  HANDLE held = (HANDLE)InterlockedExchangePointer((PVOID*)&marker, INVALID_HANDLE_VALUE);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  OwnFile file = Checked(OpenOwnFile(kRunMarkerFile, DELETE, FILE_SHARE_READ, 0));
  if (file.handle != INVALID_HANDLE_VALUE) DeleteAndClose(file.handle);
}

int ReportStaleRunMarker(char* text, int size) {
  if (text != NULL && size > 0) text[0] = '\0';
  // Held by this process only where a test asks; it then goes by that handle.
  int held = marker != INVALID_HANDLE_VALUE;
  OwnFile file =
      Checked(OpenOwnFile(kRunMarkerFile, GENERIC_READ | (held ? 0 : DELETE),
                          held ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ, 0));
  if (file.handle == INVALID_HANDLE_VALUE) return 0;
  char when[LOG_TIMESTAMP_SIZE];
  DWORD got = 0;
  if (!ReadFile(file.handle, when, sizeof when - 1, &got, NULL)) got = 0;
  when[got] = '\0';
  for (char* c = when; *c; c++)
    if (*c == '\r' || *c == '\n') *c = '\0';
  char line[LOG_LINE_SIZE];
  FormatText(line, sizeof line, "上次运行在调节风扇时意外结束 (最后记录于 %s), 风扇可能未交还 BIOS",
             when[0] ? when : "?");
  AppendLogFileLine(line);
  if (held) {
    CloseHandle(file.handle);
    RemoveRunMarker();
  } else {
    DeleteAndClose(file.handle);
  }
  if (text != NULL && size > 0) AppendText(text, size, line);  // emptied above
  return 1;
}
