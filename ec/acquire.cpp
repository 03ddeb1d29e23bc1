#include <string.h>

#include "core/maindialog.h"
#include "ec/seams.h"

int MainDialog::AcquireEcState(EcSnapshot& destination) {
  EcSnapshot a, b;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);

  // Without the lock no transaction may run: the reading fails as a whole.
  if (!ec_lock.Lock(INFINITE)) {
    memset(&destination, 0, sizeof destination);
    return 0;
  }
  memset(&destination, 0, sizeof destination);
  for (int attempt = 0; attempt < 3; attempt++) {
    if (!SampleEc(a)) continue;
    if (!SampleEc(b)) continue;
    if (SamplesAgree(a, b)) {
      destination = a;
      ec_lock.Release();
      return 1;
    }
    sleep_ms(200);
  }
  ec_lock.Release();
  return 0;
}
