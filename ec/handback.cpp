#include "ec/handback.h"

#include "ec/ecport.h"
#include "ec/ecsnapshot.h"
#include "ec/seams.h"

namespace {

// So that the first try does not fail on a byte nobody took.
void DrainOutput() {
  uint8_t status = 0, discard = 0;
  if (readport(EC_SC, &status) && (status & EC_OBF)) readport(EC_DATA, &discard);
}

}  // namespace

int WriteFanControl(int level, uint8_t* byte, int* read_ok) {
  int written = writeec(EC_REG_FAN_CONTROL, level);
  *read_ok = readec(EC_REG_FAN_CONTROL, byte);
  return written;
}

int HandBackFan(int tries, int drain, uint8_t* byte, int* read_ok) {
  int verified = 0;
  *read_ok = 0;
  for (int attempt = 0; attempt < tries && !verified; attempt++) {
    if (attempt) sleep_ms(HAND_BACK_PAUSE_MS);
    if (drain) DrainOutput();
    WriteFanControl(HAND_BACK_BYTE, byte, read_ok);
    verified = *read_ok && *byte == HAND_BACK_BYTE;
  }
  return verified;
}
