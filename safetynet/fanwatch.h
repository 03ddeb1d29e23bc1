// The main process' side of the guard: the guard process, the flag it waits
// on, and the marker. Armed before every write and whenever the program
// holds the fan at a level, disarmed by a read-back that shows the fan back
// with the firmware. It logs through the function it is given, as the
// program's log view is above this folder.
#ifndef QUORVEL_SAFETYNET_FANWATCH_H
#define QUORVEL_SAFETYNET_FANWATCH_H

#include <windows.h>
#include <stdint.h>

typedef void (*WatchLogFn)(void* context, const char* text);

class FanWatch {
 public:
  FanWatch();
  FanWatch(const FanWatch&) = delete;
  FanWatch& operator=(const FanWatch&) = delete;

  void SetLog(WatchLogFn log, void* context);
  // With active operation the guard starts before the first write, so that
  // no write waits for a process start.
  void Start(int active);
  void Arm();
  void Disarm();
  // Once a cycle.
  void Check();
  // From a crashing thread, after its verified hand-back: the guard has
  // nothing more to do.
  void ClearFlag();

  // All only with `enabled`. Window thread only, but the crash hand-back
  // reads `regulating` and `flag` from whatever thread crashed.
  int32_t enabled;       // the program sets it; the dialog's tests leave it 0
  HANDLE process;        // the guard, once started
  HANDLE flag;           // set while the fan needs handing back
  int32_t start_failed;  // its failure to start is logged once
  int32_t regulating;    // the flag is set and the marker exists
  int32_t dual_fan;      // set before Start: the guard hands both fans back

 private:
  int StartGuard();
  void Log(const char* text);

  WatchLogFn log_fn;
  void* log_context;
};

#endif
