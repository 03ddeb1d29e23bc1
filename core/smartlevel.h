// The smart-mode choice of a fan level from the threshold table. Window-free.
#ifndef QUORVEL_CORE_SMARTLEVEL_H
#define QUORVEL_CORE_SMARTLEVEL_H

#include <stdint.h>

#include "core/levels.h"

// The level to command for this sample, or -1 for none. `table` holds
// LEVEL_TABLE_SIZE entries; the walk stops at the first temp of -1 or at the
// last entry, whichever comes first. A table level of -1 reached by the
// downward pass also means none.
int ChooseSmartLevel(const LevelStep* table, int max_temp, uint8_t fan_control, int previous_mode);

#endif
