#include "ec/handback.h"

#include "ec/ecmachine.h"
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

namespace {

int WriteOneFan(int level, uint8_t* byte, int* read_ok) {
  int written = writefanreg(EC_REG_FAN_CONTROL, level);
  *read_ok = readec(EC_REG_FAN_CONTROL, byte);
  return written;
}

}  // namespace

int WriteFanControl(int level, uint8_t* byte, int* read_ok) {
  if (!ec_machine.may_write) {
    *read_ok = 0;
    return 0;
  }
  if (!ec_machine.dual_fan) return WriteOneFan(level, byte, read_ok);
  // Each fan by its select; the command holds only when both read it back.
  // The byte kept is the first fan's, or the second's when only that one
  // differs, so a comparison with the level sees either fan fail.
  uint8_t first = *byte, second = *byte;
  int first_read = 0, second_read = 0;
  int written = selectfan(0) && WriteOneFan(level, &first, &first_read);
  written = selectfan(1) && WriteOneFan(level, &second, &second_read) && written;
  written = selectfan(0) && written;
  *read_ok = first_read && second_read;
  if (first_read) *byte = first;
  if (*read_ok && first == level) *byte = second;
  return written;
}

int HandBackFan(int tries, int drain, uint8_t* byte, int* read_ok) {
  int verified = 0;
  *read_ok = 0;
  if (!ec_machine.may_write) return 0;
  for (int attempt = 0; attempt < tries && !verified; attempt++) {
    if (attempt) sleep_ms(HAND_BACK_PAUSE_MS);
    if (drain) DrainOutput();
    WriteFanControl(HAND_BACK_BYTE, byte, read_ok);
    verified = *read_ok && *byte == HAND_BACK_BYTE;
  }
  return verified;
}
