#include "app/buildfolder.h"

#include <string.h>

static char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

int CutFolderSuffix(char* dir, const char* suffix) {
  size_t n = strlen(dir), k = strlen(suffix);
  if (n < k) return 0;
  for (size_t i = 0; i < k; i++)
    if (AsciiLower(dir[n - k + i]) != AsciiLower(suffix[i])) return 0;
  dir[n - k] = '\0';
  return 1;
}
