// The program's own files in its working folder. The program runs elevated
// and its user may write that folder: a link or a folder put where one of
// its files belongs must never be followed, written or deleted.
#ifndef QUORVEL_LOG_OWNFILE_H
#define QUORVEL_LOG_OWNFILE_H

#include <windows.h>

enum OwnFileHow {
  OWN_FILE_OPENED,   // the plain file that was there
  OWN_FILE_CREATED,  // made new
  OWN_FILE_MISSING,  // nothing there (and not asked to create)
  OWN_FILE_REFUSED,  // a folder, junction, symbolic or hard link in its place
  OWN_FILE_FAILED    // it could not be opened: `error` says why
};

struct OwnFile {
  HANDLE handle;  // INVALID_HANDLE_VALUE unless opened or created
  OwnFileHow how;
  DWORD error;  // GetLastError of the failed step, for OWN_FILE_FAILED
};

// Opens `name` in the working folder when it is a plain file with no other
// name; with `create`, makes it when nothing is there.
OwnFile OpenOwnFile(const char* name, DWORD access, DWORD share, int create);

// Marks the file open as `file` (with DELETE access) to go at its close:
// the file that was checked, whatever its name holds by then. 1 on success.
int DeleteOnClose(HANDLE file);

#endif
