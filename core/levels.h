// Smart-mode table entries and regulation modes, shared by the settings
// reader, the smart-level choice and the dialog. Window-free.
#ifndef QUORVEL_CORE_LEVELS_H
#define QUORVEL_CORE_LEVELS_H

#include <stdint.h>

struct LevelStep {
  int32_t temp;   // threshold in degrees C; -1 ends the table
  int32_t level;  // fan-level byte to command: 0..7, or 0x80
};

// 31 steps and the end entry.
enum { LEVEL_TABLE_SIZE = 32 };

// Five steps and the end marker (-1, 0); the rest zero.
void SetDefaultLevelTable(LevelStep table[LEVEL_TABLE_SIZE]);

enum FanMode {
  ModeNone = -1,
  ModeBios = 1,
  ModeSmart = 2,
  ModeManual = 3,
};

#endif
