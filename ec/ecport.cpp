#include "ec/ecport.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "ec/seams.h"
#include "text/format.h"

int32_t ec_trace_level = 0;
char ec_last_error[EC_LAST_ERROR_SIZE];
char ec_trace[EC_TRACE_SIZE];
volatile int32_t ec_cancel = 0;

void ResetEcTrace() {
  ec_trace_level = 0;
  ec_trace[0] = '\0';
}

// The trace is never trimmed, so once full it stops growing. A line that does
// not fit whole is dropped: the trace keeps whole lines only.
static void TraceAppend(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void TraceAppend(const char* fmt, ...) {
  char line[160];
  va_list ap;
  va_start(ap, fmt);
  int n = FormatTextV(line, sizeof line, fmt, ap);
  va_end(ap);
  if (n < 0 || n >= (int)sizeof line) return;
  size_t used = strnlen(ec_trace, sizeof ec_trace - 1);
  if (used + (size_t)n + 1 > sizeof ec_trace) return;
  memcpy(ec_trace + used, line, (size_t)n + 1);
}

// Set by a step whose driver call failed, as against one that timed out;
// cleared by each transaction attempt. Callers serialize like the texts.
static int driver_failed = 0;

// The wait behind waitportstatus; `status` gets the last status byte read.
static int WaitStatus(int mask, int expected, int timeout_ms, uint8_t* status) {
  ec_last_error[0] = '\0';
  if (timeout_ms > 0) {
    int reads = 0, elapsed = 0;
    for (;;) {
      if (ec_cancel) {
        FormatText(ec_last_error, sizeof ec_last_error, "%s", "waitportstatus: cancelled");
        break;
      }
      uint32_t value = 0;
      int ok = (port_get(EC_SC, &value, 1) & 0xFF) != 0;
      if (ec_trace_level > 0)
        TraceAppend("waitportstatus: tick port= %02x, status= %02x => data was %02x\n", EC_SC, mask,
                    (unsigned)value);
      if (!ok) {
        driver_failed = 1;
        FormatText(ec_last_error, sizeof ec_last_error, "%s",
                   "waitportstatus: GetPortValue failed");
        break;
      }
      *status = (uint8_t)(value & 0xFF);
      bool any_set = (*status & (uint32_t)mask) != 0;
      if (any_set == (expected != 0)) return 1;
      if (++reads < EC_SPIN_READS) continue;
      if (reads == EC_SPIN_READS) elapsed = EC_POLL_MS;
      if (elapsed >= timeout_ms) break;
      sleep_ms(EC_POLL_MS);
      elapsed += EC_POLL_MS;
    }
  }
  if (ec_last_error[0] == '\0')
    FormatText(ec_last_error, sizeof ec_last_error,
               "waitportstatus: timeout waiting for port %02x to change to status %02x/%d", EC_SC,
               mask, expected);
  TraceAppend("waitportstatus returns failed: ok= %d\n", 0);
  return 0;
}

int waitportstatus(int mask, int expected, int timeout_ms) {
  uint8_t status = 0;
  return WaitStatus(mask, expected, timeout_ms, &status);
}

int writeport(int port, int value) {
  ec_last_error[0] = '\0';
  int byte = value & 0xFF;
  int ok = (port_set((uint16_t)port, (uint32_t)byte, 1) & 0xFF) != 0;
  if (!ok) {
    driver_failed = 1;
    FormatText(ec_last_error, sizeof ec_last_error, "writeport: port %02x, data %02x failed\n",
               port, byte);
  }
  if (ec_trace_level > 1)
    TraceAppend("writeport port= %02x, data= %02x, done= %d\n", port, byte, ok);
  return ok;
}

int readport(int port, uint8_t* value) {
  uint32_t v = 0xFFFFFFFFu;
  int ok = (port_get((uint16_t)port, &v, 1) & 0xFF) != 0;
  if (ok)
    *value = (uint8_t)(v & 0xFF);
  else {
    driver_failed = 1;
    FormatText(ec_last_error, sizeof ec_last_error, "readport: port %02x failed\n", port);
  }
  if (ec_trace_level > 1)
    TraceAppend("readport port= %02x, data= %02x, done= %d\n", port, (unsigned)(v & 0xFF), ok);
  return ok;
}

int drainec() {
  uint8_t status = 0;
  if (!WaitStatus(EC_IBF, 0, EC_WAIT_LIMIT_MS, &status)) return 0;
  uint8_t discard = 0;
  if (status & EC_OBF) readport(EC_DATA, &discard);
  return 1;
}

// After a failed driver call the EC may hold a byte of the broken
// transaction or have one for us. 0 when it did not come back within the
// time limit, so a slow or dead EC costs no retry; the failed attempt's text
// then stays the last error.
static int Recover() {
  char failed[EC_LAST_ERROR_SIZE];
  memcpy(failed, ec_last_error, sizeof failed);
  driver_failed = 0;
  if (drainec()) return 1;
  if (driver_failed) return 1;  // the retry's first wait looks again
  memcpy(ec_last_error, failed, sizeof failed);
  return 0;
}

// Runs one attempt of a transaction's steps, and again after a failed driver
// call, at most EC_TRANSACTION_RETRIES more times.
template <typename Steps>
static int Transact(Steps attempt) {
  for (int tries = 0;; tries++) {
    driver_failed = 0;
    if (attempt()) return 1;
    if (!driver_failed || tries == EC_TRANSACTION_RETRIES || !Recover()) return 0;
  }
}

int readec(int reg, uint8_t* value) {
  uint8_t data = 0xFF;
  int ok = Transact([&] {
    return waitportstatus(EC_OBF | EC_IBF, 0, EC_WAIT_LIMIT_MS) && writeport(EC_SC, RD_EC) &&
           waitportstatus(EC_IBF, 0, EC_WAIT_LIMIT_MS) && writeport(EC_DATA, reg) &&
           waitportstatus(EC_IBF, 0, EC_WAIT_LIMIT_MS) && readport(EC_DATA, &data);
  });
  if (ok) *value = data;
  if (ec_trace_level > 0) TraceAppend("readec: offset= %x, data= %02x, ok= %d\n", reg, *value, ok);
  return ok;
}

int writeec(int reg, int value) {
  int ok = Transact([&] {
    return waitportstatus(EC_OBF | EC_IBF, 0, EC_WAIT_LIMIT_MS) && writeport(EC_SC, WR_EC) &&
           waitportstatus(EC_IBF, 0, EC_WAIT_LIMIT_MS) && writeport(EC_DATA, reg) &&
           waitportstatus(EC_IBF, 0, EC_WAIT_LIMIT_MS) && writeport(EC_DATA, value) &&
           waitportstatus(EC_IBF, 0, EC_WAIT_LIMIT_MS);
  });
  if (ec_trace_level > 2)
    TraceAppend("writeec: offset= %x, data= %02x, ok= %d\n", reg, value & 0xFF, ok);
  return ok;
}
