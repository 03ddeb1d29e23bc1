// The one thread that talks to the EC. It runs the jobs the window thread
// hands it, one at a time: a verified reading, or a fan command's write and
// read-back under the EC lock with its announcing beep; it answers each job
// with a message to the window. Between jobs it plays the beeps and alarms
// the window thread asked for. It touches no window but to post to it, and
// sleeps until it is given work or told to stop.
#ifndef QUORVEL_EC_ECTHREAD_H
#define QUORVEL_EC_ECTHREAD_H

#include <windows.h>
#include <stdint.h>

#include "ec/eclock.h"
#include "ec/sharedbus.h"
#include "ec/ecsnapshot.h"

enum EcJobKind {
  EC_JOB_NONE = 0,
  // Each answer's lParam is the shared bus's report (BUS_* bits).
  EC_JOB_READING = 1,  // answered by WMU_READ_DONE, wParam 1 verified, 0 failed
  EC_JOB_FAN = 2,      // answered by WMU_FAN_DONE, wParam the outcome bits below
};

struct FanJob {
  int32_t level;       // for register 0x2F; only a fan command byte is written
  uint8_t prior;       // the byte compared when the read-back fails
  uint32_t beep_freq;  // the announcing beep; 0 in either: none
  uint32_t beep_duration;
  // A hand-back or the critical override: it waits for no beep, its own
  // announcement and alarm sound after its answer, and it goes ahead
  // without the shared bus once that is held too long.
  int32_t safety;
};

// A fan job's outcome, packed into WMU_FAN_DONE's wParam.
enum {
  FAN_BYTE_MASK = 0xFF,    // the byte read back, or the prior one when that failed
  FAN_REACHED_EC = 0x100,  // the lock was held: the write and the read-back ran
  FAN_READ_OK = 0x200,     // the read-back succeeded
  FAN_TAKEN = 0x400,       // the compared byte equals the level: no alarm
  FAN_WRITTEN = 0x800,     // the write's transaction ended as the protocol asks
  FAN_CUT_OFF = 0x1000,    // the read-back failed because the waits were cancelled
};

enum {
  EC_THREAD_STACK = 32768,
  EC_SOUND_QUEUE = 8,  // beeps waiting; more are dropped
};

class EcThread {
 public:
  EcThread();
  ~EcThread();  // after Stop, or when it never started
  EcThread(const EcThread&) = delete;
  EcThread& operator=(const EcThread&) = delete;

  // Starts the thread unless it runs; every answer goes to `window`. 1 when
  // it runs.
  int Start(HWND window, EcLock* lock, SharedBus* bus);
  int Running() const { return thread != NULL; }

  // Window thread only, one job at a time: the next after the last answer.
  void AskReading();
  void AskFan(const FanJob& job);
  // The reading of the last reading job, handed over with its answer: the
  // thread writes it only while that job runs (all zero when it failed).
  const EcSnapshot& Reading() const { return reading; }
  // A beep for a command that needed no EC, or the alarm (three beeps of
  // 880 Hz with two pauses); played in order, before the next job but a
  // safety one. Any thread; the EC thread itself queues a safety job's.
  void AskBeep(uint32_t frequency, uint32_t duration);
  void AskAlarm();

  // 1 when nothing is asked, running or waiting to sound.
  int Idle();

  // Asks the thread to end after its job and waits at most `limit_ms`: 1
  // ended (or never started), 0 still running.
  int Stop(uint32_t limit_ms);

  // Fields, in this order. Written by the window thread; the job is handed
  // over through `job_kind` and `wake`.
  HANDLE thread;
  HWND window;
  EcLock* lock;
  SharedBus* bus;  // taken inside `lock` around each pass and each fan write
  // The EC thread's while a reading job runs; the window thread's to read
  // from its answer until it asks the next job.
  EcSnapshot reading;
  HANDLE wake;             // auto-reset: a job, a beep or the stop
  volatile LONG job_kind;  // EcJobKind handed over, EC_JOB_NONE once taken
  volatile LONG busy;      // jobs and beeps asked and not yet done
  volatile LONG stopping;
  FanJob fan_job;

 private:
  static DWORD WINAPI Main(LPVOID self);
  // Plays the waiting beeps, stopping early for a safety job that waits.
  void PlayBeeps();
  int SafetyJobWaits();
  int SoundsWaiting();
  WPARAM RunFan(const FanJob& job, int* bus_report);

  CRITICAL_SECTION sounds_lock;        // held only to move a beep in or out
  uint32_t sounds[EC_SOUND_QUEUE][2];  // frequency 0: the alarm
  int sound_count;
};

#endif
