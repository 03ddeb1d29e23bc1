#include "ec/acquire.h"

#include <string.h>

#include "ec/ecmachine.h"
#include "ec/ecport.h"
#include "ec/handback.h"
#include "ec/seams.h"

namespace {

// One pass, with the shared bus held around it and nowhere else, so other
// tools get their turns between passes and in the pause.
int SharedPass(SharedBus& bus, EcSnapshot& sample, int* report) {
  if (!bus.Take(SHARED_BUS_WAIT_MS, report)) return 0;
  int ok = SampleEc(sample);
  bus.Release();
  return ok;
}

}  // namespace

int AcquireVerified(EcLock& lock, SharedBus& bus, EcSnapshot& destination, int* bus_report) {
  EcSnapshot a, b;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  int report = 0;
  int verified = 0;

  if (!lock.Lock(INFINITE)) {
    memset(&destination, 0, sizeof destination);
    if (bus_report) *bus_report = 0;
    return 0;
  }
  memset(&destination, 0, sizeof destination);
  if (ec_machine.revision_state == EC_REVISION_WANTED) {
    int held = bus.Take(SHARED_BUS_WAIT_MS, &report);
    ReadRevisionOnce(held);
    if (held) bus.Release();
  }
  for (int attempt = 0; attempt < ACQUIRE_ATTEMPTS && !ec_cancel; attempt++) {
    if (!SharedPass(bus, a, &report)) continue;
    if (!SharedPass(bus, b, &report)) continue;
    if (SamplesAgree(a, b)) {
      destination = a;
      verified = 1;
      break;
    }
    sleep_ms(ACQUIRE_PAUSE_MS);
  }
  lock.Release();
  if (bus_report) *bus_report = report;
  return verified;
}

int IsFanCommandByte(int level) {
  return (level >= 0 && level <= 7) || level == 0x40 || level == 0x80;
}

void WriteFanVerified(EcLock& lock, SharedBus& bus, int level, FanWrite& result,
                      uint8_t* reading_byte, int safety) {
  result.reached_ec = 0;
  result.written = 0;
  result.read_ok = 0;
  result.cut_off = 0;
  result.bus_report = 0;
  if (!IsFanCommandByte(level)) return;
  if (!lock.Lock(INFINITE)) return;
  if (reading_byte) result.byte = *reading_byte;
  int taken = 1;
  if (safety)
    bus.TakeOrForce(SAFETY_BUS_WAIT_MS, &result.bus_report);
  else
    taken = bus.Take(SHARED_BUS_WAIT_MS, &result.bus_report);
  if (taken) {
    result.reached_ec = 1;
    result.written = WriteFanControl(level, &result.byte, &result.read_ok);
    result.cut_off = !result.read_ok && ec_cancel;
    bus.Release();
    if (reading_byte) *reading_byte = result.byte;
  }
  lock.Release();
}
