#include "ec/seams.h"

#ifdef _WIN32
#include <windows.h>

#include "ec/winio.h"

static void RealSleep(uint32_t ms) { Sleep(ms); }
static void RealBeep(uint32_t freq, uint32_t duration) { Beep(freq, duration); }
static uint32_t RealGet(uint16_t port, uint32_t* value, uint8_t size) {
  return WinIoGetPortVal(port, value, size);
}
static uint32_t RealSet(uint16_t port, uint32_t value, uint8_t size) {
  return WinIoSetPortVal(port, value, size);
}
#else
#include <time.h>

// The host build has no port driver; its tests install their own.
static void RealSleep(uint32_t ms) {
  struct timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}
static void RealBeep(uint32_t, uint32_t) {}
static uint32_t RealGet(uint16_t, uint32_t*, uint8_t) { return 0; }
static uint32_t RealSet(uint16_t, uint32_t, uint8_t) { return 0; }
#endif

PortGetFn port_get = RealGet;
PortSetFn port_set = RealSet;
SleepFn sleep_ms = RealSleep;
BeepFn beep_tone = RealBeep;

void ResetSeams() {
  port_get = RealGet;
  port_set = RealSet;
  sleep_ms = RealSleep;
  beep_tone = RealBeep;
}
