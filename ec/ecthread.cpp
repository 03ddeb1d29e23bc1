#include "ec/ecthread.h"

#include <string.h>

#include "ec/acquire.h"
#include "ec/ecport.h"
#include "ec/seams.h"
#include "res/messages.h"

EcThread::EcThread()
    : thread(NULL),
      window(NULL),
      lock(NULL),
      bus(NULL),
      wake(NULL),
      job_kind(EC_JOB_NONE),
      busy(0),
      stopping(0),
      sound_count(0) {
  memset(&reading, 0, sizeof reading);
  memset(&fan_job, 0, sizeof fan_job);
  memset(sounds, 0, sizeof sounds);
  InitializeCriticalSection(&sounds_lock);
}

EcThread::~EcThread() {
  // A thread that did not stop in time still uses this object: the process
  // ends without freeing it (see the teardown), so only a stopped one closes.
  if (thread) CloseHandle(thread);
  if (wake) CloseHandle(wake);
  DeleteCriticalSection(&sounds_lock);
}

int EcThread::Start(HWND to, EcLock* ec_lock, SharedBus* shared_bus) {
  if (thread) return 1;
  window = to;
  lock = ec_lock;
  bus = shared_bus;
  if (!wake) wake = CreateEventA(NULL, FALSE, FALSE, NULL);
  if (!wake) return 0;
  thread = CreateThread(NULL, EC_THREAD_STACK, Main, this, 0, NULL);
  return thread != NULL;
}

void EcThread::AskReading() {
  InterlockedIncrement(&busy);
  InterlockedExchange(&job_kind, EC_JOB_READING);
  SetEvent(wake);
}

void EcThread::AskFan(const FanJob& job) {
  fan_job = job;  // the thread reads it only after the exchange below
  InterlockedIncrement(&busy);
  InterlockedExchange(&job_kind, EC_JOB_FAN);
  SetEvent(wake);
}

void EcThread::AskBeep(uint32_t frequency, uint32_t duration) {
  EnterCriticalSection(&sounds_lock);
  int queued = sound_count < EC_SOUND_QUEUE;
  if (queued) {
    sounds[sound_count][0] = frequency;
    sounds[sound_count][1] = duration;
    sound_count++;
    InterlockedIncrement(&busy);
  }
  LeaveCriticalSection(&sounds_lock);
  if (queued) SetEvent(wake);
}

void EcThread::AskAlarm() { AskBeep(0, 0); }

int EcThread::Idle() { return InterlockedCompareExchange(&busy, 0, 0) == 0; }

int EcThread::Stop(uint32_t limit_ms) {
  if (!thread) return 1;
  InterlockedExchange(&stopping, 1);
  SetEvent(wake);
  return WaitForSingleObject(thread, limit_ms) == WAIT_OBJECT_0;
}

// Three beeps of 880 Hz with two pauses: the EC did not take a command, or it
// had to be held at the critical temperature. The window thread decides
// when (AskAlarm); this plays it.
static void PlayAlarm() {
  beep_tone(880, 300);
  sleep_ms(200);
  beep_tone(880, 300);
  sleep_ms(200);
  beep_tone(880, 300);
}

int EcThread::SafetyJobWaits() {
  // fan_job is written before job_kind is exchanged
  return InterlockedCompareExchange(&job_kind, 0, 0) == EC_JOB_FAN && fan_job.safety;
}

int EcThread::SoundsWaiting() {
  EnterCriticalSection(&sounds_lock);
  int waiting = sound_count > 0;
  LeaveCriticalSection(&sounds_lock);
  return waiting;
}

void EcThread::PlayBeeps() {
  for (;;) {
    if (SafetyJobWaits()) return;
    uint32_t beep[2];
    EnterCriticalSection(&sounds_lock);
    int have = sound_count > 0;
    if (have) {
      memcpy(beep, sounds[0], sizeof beep);
      memmove(sounds[0], sounds[1], sizeof sounds[0] * (size_t)(sound_count - 1));
      sound_count--;
    }
    LeaveCriticalSection(&sounds_lock);
    if (!have) return;
    if (beep[0] == 0)
      PlayAlarm();
    else
      beep_tone(beep[0], beep[1]);
    InterlockedDecrement(&busy);
  }
}

WPARAM EcThread::RunFan(const FanJob& job, int* bus_report) {
  int announce = job.beep_freq != 0 && job.beep_duration != 0;
  if (announce && !job.safety) beep_tone(job.beep_freq, job.beep_duration);
  FanWrite write;
  write.byte = job.prior;
  WriteFanVerified(*lock, *bus, job.level, write, nullptr, job.safety);
  *bus_report = write.bus_report;
  uint8_t byte = write.byte;
  WPARAM outcome = 0;
  if (write.reached_ec) outcome |= FAN_REACHED_EC;
  if (write.written) outcome |= FAN_WRITTEN;
  if (write.read_ok) outcome |= FAN_READ_OK;
  if (write.cut_off) outcome |= FAN_CUT_OFF;
  if ((outcome & FAN_REACHED_EC) && (int)byte == job.level) outcome |= FAN_TAKEN;
  // After the answer, before the alarm the window thread may ask for it.
  if (announce && job.safety) AskBeep(job.beep_freq, job.beep_duration);
  return outcome | byte;
}

DWORD WINAPI EcThread::Main(LPVOID self) {
  EcThread* t = static_cast<EcThread*>(self);
  for (;;) {
    // Beeps left behind for a safety job are played without a wake of their own.
    if (!t->SoundsWaiting()) WaitForSingleObject(t->wake, INFINITE);
    if (InterlockedCompareExchange(&t->stopping, 0, 0)) return 0;
    t->PlayBeeps();
    LONG kind = InterlockedExchange(&t->job_kind, EC_JOB_NONE);
    if (kind == EC_JOB_NONE) continue;
    UINT answer = WMU_READ_DONE;
    WPARAM result;
    int bus_report = 0;
    if (kind == EC_JOB_READING) {
      result = (WPARAM)AcquireVerified(*t->lock, *t->bus, t->reading, &bus_report);
    } else {
      answer = WMU_FAN_DONE;
      result = t->RunFan(t->fan_job, &bus_report);
    }
    InterlockedDecrement(&t->busy);
    PostMessageA(t->window, answer, result, (LPARAM)bus_report);
  }
}
