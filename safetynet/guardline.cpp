#include "safetynet/guardline.h"
#include "text/format.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kGuardSwitch[] = "--guard";

}  // namespace

int FormatGuardCommandLine(char* out, int size, const char* exe, void* process, void* flag) {
  int n = FormatText(out, (size_t)size, "\"%s\" %s %lu %lu", exe, kGuardSwitch,
                     (unsigned long)(uintptr_t)process, (unsigned long)(uintptr_t)flag);
  return n > 0 && n < size;
}

int ParseGuardArguments(const char* arguments, void** process, void** flag) {
  if (!arguments) return 0;
  while (*arguments == ' ') arguments++;
  size_t n = sizeof kGuardSwitch - 1;
  if (strncmp(arguments, kGuardSwitch, n) != 0 || arguments[n] != ' ') return 0;
  char* end = NULL;
  unsigned long p = strtoul(arguments + n, &end, 10);
  unsigned long f = strtoul(end, &end, 10);
  while (*end == ' ') end++;
  if (p == 0 || f == 0 || *end) return 0;
  *process = (void*)(uintptr_t)p;
  *flag = (void*)(uintptr_t)f;
  return 1;
}
