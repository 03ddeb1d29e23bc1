// The process-local mutex that serializes every EC transaction.
#ifndef QUORVEL_EC_ECLOCK_H
#define QUORVEL_EC_ECLOCK_H

#include <windows.h>

class EcLock {
 public:
  EcLock(int initially_owned, const char* name);
  ~EcLock();
  EcLock(const EcLock&) = delete;
  EcLock& operator=(const EcLock&) = delete;

  // 1 only when the mutex is now held by this thread. An abandoned mutex is
  // handed back at once, so a failed Lock never leaves it held.
  int Lock(DWORD limit_ms);
  int Release();

  HANDLE handle;
};

#endif
