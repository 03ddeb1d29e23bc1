#include "ec/eclock.h"

EcLock::EcLock(int initially_owned, const char* name)
    : handle(CreateMutexA(NULL, initially_owned ? TRUE : FALSE, name)) {}

EcLock::~EcLock() {
  HANDLE h = handle;
  handle = NULL;
  if (h) CloseHandle(h);
}

int EcLock::Lock(DWORD limit_ms) {
  if (!handle) return 0;
  DWORD r = WaitForSingleObject(handle, limit_ms);
  if (r == WAIT_OBJECT_0) return 1;
  // The wait gave us ownership of a mutex whose holder died; the state it
  // guarded is unknown, so this attempt counts as failed.
  if (r == WAIT_ABANDONED) ReleaseMutex(handle);
  return 0;
}

int EcLock::Release() { return ReleaseMutex(handle) ? 1 : 0; }
