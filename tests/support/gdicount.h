// Counts the GDI bitmaps and icons this program makes and lets go, by
// putting counting functions into its own import table: what the code under
// test leaves behind shows as a difference, on Wine too, whose
// GetGuiResources counts nothing. One at a time.
#ifndef QUORVEL_TESTS_SUPPORT_GDICOUNT_H
#define QUORVEL_TESTS_SUPPORT_GDICOUNT_H

#include <windows.h>

class GdiCount {
 public:
  GdiCount();   // the counting starts at zero
  ~GdiCount();  // the import table as it was
  GdiCount(const GdiCount&) = delete;
  GdiCount& operator=(const GdiCount&) = delete;

  bool hooked;  // every function below was found in the import table
  // Made (returned a handle) and let go (returned success) since the start.
  static long bitmaps_made, bitmaps_freed;
  static long icons_made, icons_freed;
  // DeleteObject or DestroyIcon refused: a handle freed twice, or never made.
  static long failed_frees;
};

#endif
