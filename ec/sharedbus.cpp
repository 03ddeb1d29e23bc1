#include "ec/sharedbus.h"

#include <sddl.h>
#include <stdio.h>

#include "ec/ecport.h"
#include "text/boundedtext.h"
#include "text/format.h"

const char kIsaBusMutex[] = "Global\\Access_ISABUS.HTP.Method";
const char kEcMutex[] = "Global\\Access_EC";

namespace {

// Everyone may take, release and open the mutex with all rights, since a
// tool that creates rather than opens asks for all of them. The low label
// lets a tool that runs without elevation in too (ours asks for it); Windows
// before Vista knows no labels and refuses that text, so the second one.
const char* const kEveryone[] = {"D:(A;;GA;;;WD)S:(ML;;NW;;;LW)", "D:(A;;GA;;;WD)"};

HANDLE CreateOrOpen(const char* name, DWORD* error) {
  PSECURITY_DESCRIPTOR sd = NULL;
  for (const char* text : kEveryone)
    if (ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1, &sd, NULL))
      break;
  // Without a descriptor the default one still serves this user's tools.
  SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
  HANDLE h = CreateMutexA(sd ? &sa : NULL, FALSE, name);
  *error = h ? 0 : GetLastError();
  if (sd) LocalFree(sd);
  // One that another tool made with rights for fewer than all of us.
  if (!h) h = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
  return h;
}

const char* const kNames[SHARED_BUS_MUTEXES] = {kIsaBusMutex, kEcMutex};
const int kBusy[SHARED_BUS_MUTEXES] = {BUS_BUSY_ISA, BUS_BUSY_EC};
const int kAbandoned[SHARED_BUS_MUTEXES] = {BUS_ABANDONED_ISA, BUS_ABANDONED_EC};
const int kOpenFailed[SHARED_BUS_MUTEXES] = {BUS_OPEN_FAILED_ISA, BUS_OPEN_FAILED_EC};
const int kForced[SHARED_BUS_MUTEXES] = {BUS_FORCED_ISA, BUS_FORCED_EC};

}  // namespace

void DescribeBusReport(int report, int32_t* streak, BusNote note, void* context) {
  char line[256];
  if (report & BUS_ABANDONED) {
    char names[128] = "";
    for (int i = 0; i < SHARED_BUS_MUTEXES; i++) {
      if (!(report & kAbandoned[i])) continue;
      if (names[0]) AppendText(names, sizeof names, " and ");
      AppendText(names, sizeof names, kNames[i]);
    }
    FormatText(line, sizeof line,
               "Warning: a program ended while holding %s; the EC's pending byte was drained",
               names);
    note(context, line);
  }
  for (int i = 0; i < SHARED_BUS_MUTEXES; i++) {
    if (!(report & kForced[i])) continue;
    FormatText(line, sizeof line,
               "Warning: another program held %s for more than %d ms; the fan was written without "
               "waiting for it",
               kNames[i], SAFETY_BUS_WAIT_MS);
    note(context, line);
  }
  if (!(report & BUS_BUSY)) {
    if (!(report & BUS_FORCED)) *streak = 0;
    return;
  }
  if (*streak) return;
  *streak = 1;
  int which = (report & kBusy[0]) ? 0 : 1;
  FormatText(line, sizeof line,
             "Warning: another program held %s for more than %d ms; no EC access until it lets go",
             kNames[which], SHARED_BUS_WAIT_MS);
  note(context, line);
}

void DescribeBusOpen(int failed, DWORD error, BusNote note, void* context) {
  for (int i = 0; i < SHARED_BUS_MUTEXES; i++) {
    if (!(failed & kOpenFailed[i])) continue;
    char line[256];
    FormatText(line, sizeof line,
               "Warning: %s could neither be made nor opened (error %lu); EC access does not wait "
               "for other programs on it",
               kNames[i], (unsigned long)error);
    note(context, line);
  }
}

SharedBus::SharedBus() {
  for (int i = 0; i < SHARED_BUS_MUTEXES; i++) {
    mutex[i] = NULL;
    held[i] = 0;
  }
}

SharedBus::~SharedBus() { Close(); }

int SharedBus::Open(const char* isa_name, const char* ec_name, DWORD* error) {
  const char* names[SHARED_BUS_MUTEXES] = {isa_name, ec_name};
  int failed = 0;
  for (int i = 0; i < SHARED_BUS_MUTEXES; i++) {
    if (mutex[i]) continue;
    DWORD why = 0;
    mutex[i] = CreateOrOpen(names[i], &why);
    if (mutex[i]) continue;
    failed |= kOpenFailed[i];
    if (error) *error = why;
  }
  return failed;
}

void SharedBus::Close() {
  for (HANDLE& h : mutex) {
    HANDLE taken = h;
    h = NULL;
    if (taken) CloseHandle(taken);
  }
}

// WAIT_OBJECT_0 or WAIT_ABANDONED: held now; anything else: not.
// WAIT_OBJECT_0 or WAIT_ABANDONED: held now; anything else: not. An
// abandoned one sets `*abandoned`.
int SharedBus::TakeOne(int i, DWORD limit_ms, int* report, int* abandoned) {
  DWORD r = WaitForSingleObject(mutex[i], limit_ms);
  if (r == WAIT_ABANDONED) {
    *report |= kAbandoned[i];
    *abandoned = 1;
  }
  held[i] = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  return held[i];
}

int SharedBus::Take(DWORD limit_ms, int* report) {
  int abandoned = 0;
  for (int i = 0; i < SHARED_BUS_MUTEXES; i++) {
    if (!mutex[i] || TakeOne(i, limit_ms, report, &abandoned)) continue;
    *report |= kBusy[i];
    Release();
    return 0;
  }
  // Its holder died inside a transaction: a byte the EC still holds for it
  // would stop our first wait.
  if (abandoned) drainec();
  return 1;
}

void SharedBus::TakeOrForce(DWORD limit_ms, int* report) {
  int abandoned = 0;
  DWORD started = GetTickCount();
  for (int i = 0; i < SHARED_BUS_MUTEXES; i++) {
    if (!mutex[i]) continue;
    DWORD spent = GetTickCount() - started;
    if (!TakeOne(i, spent < limit_ms ? limit_ms - spent : 0, report, &abandoned))
      *report |= kForced[i];
  }
  if (abandoned) drainec();
}

void SharedBus::Release() {
  for (int i = SHARED_BUS_MUTEXES - 1; i >= 0; i--) {
    if (held[i]) ReleaseMutex(mutex[i]);
    held[i] = 0;
  }
}
