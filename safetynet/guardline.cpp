#include "safetynet/guardline.h"
#include "text/format.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kGuardSwitch[] = "--guard";
const char kDualFan[] = "dual";

}  // namespace

int FormatGuardCommandLine(char* out, int size, const char* exe, void* process, void* flag,
                           int dual_fan) {
  int n = FormatText(out, (size_t)size, "\"%s\" %s %lu %lu%s%s", exe, kGuardSwitch,
                     (unsigned long)(uintptr_t)process, (unsigned long)(uintptr_t)flag,
                     dual_fan ? " " : "", dual_fan ? kDualFan : "");
  return n > 0 && n < size;
}

int ParseGuardArguments(const char* arguments, void** process, void** flag, int* dual_fan) {
  if (!arguments) return 0;
  while (*arguments == ' ') arguments++;
  size_t n = sizeof kGuardSwitch - 1;
  if (strncmp(arguments, kGuardSwitch, n) != 0 || arguments[n] != ' ') return 0;
  char* end = NULL;
  unsigned long p = strtoul(arguments + n, &end, 10);
  unsigned long f = strtoul(end, &end, 10);
  const char* after = end;
  while (*end == ' ') end++;
  int dual = end > after && strncmp(end, kDualFan, sizeof kDualFan - 1) == 0;
  if (dual) end += sizeof kDualFan - 1;
  if (p == 0 || f == 0 || *end) return 0;
  if (dual_fan) *dual_fan = dual;
  *process = (void*)(uintptr_t)p;
  *flag = (void*)(uintptr_t)f;
  return 1;
}
