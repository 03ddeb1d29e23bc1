#include "core/smartlevel.h"

int ChooseSmartLevel(const LevelStep* table, int max_temp, uint8_t fan_control, int previous_mode) {
  int current = fan_control;
  int candidate = -1;
  // The EC firmware regulates and the last sample was in BIOS mode: smart
  // mode takes over, so any table level counts as a rise and 0 stands when no
  // threshold is reached.
  if ((fan_control & 0x80) && previous_mode == ModeBios) {
    current = -1;
    candidate = 0;
  }

  int count = 0;
  while (count < LEVEL_TABLE_SIZE && table[count].temp != -1) count++;

  // Rising: the last reached entry above the current level wins.
  for (int i = 0; i < count; i++)
    if (max_temp >= table[i].temp && table[i].level > current) candidate = table[i].level;
  if (candidate != -1) return candidate;

  // Falling: only to the first entry at or above the temperature, so a level
  // is left one threshold below the one that set it.
  for (int i = 0; i < count; i++)
    if (max_temp <= table[i].temp && table[i].level < current) return table[i].level;
  return -1;
}
