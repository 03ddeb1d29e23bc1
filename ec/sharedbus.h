// The named mutexes through which hardware tools on one machine take turns
// on the ISA bus and the EC: two tools' transactions on ports 0x62/0x66
// interleaved corrupt each other. Taken after EcLock, around one group of
// transactions: a reading pass, or a fan command's write and read-back.
#ifndef QUORVEL_EC_SHAREDBUS_H
#define QUORVEL_EC_SHAREDBUS_H

#include <windows.h>
#include <stdint.h>

// The names the common hardware monitors and port drivers agree on, in the
// order they are taken.
extern const char kIsaBusMutex[];  // "Global\Access_ISABUS.HTP.Method"
extern const char kEcMutex[];      // "Global\Access_EC"

enum {
  SHARED_BUS_MUTEXES = 2,
  SHARED_BUS_WAIT_MS = 100,  // each mutex, so a group waits at most 200 ms
  // A hand-back or the critical override waits this long in all, then writes
  // without the mutexes still held: a tool that keeps them longer is hung or
  // hostile (a cooperating one holds them for one transaction group, tens of
  // ms), and a fan frozen at an unknown temperature weighs more than its
  // disturbed transaction. It also leaves the end of the session time for
  // the write and its read-back after it.
  SAFETY_BUS_WAIT_MS = 1000,

  // What a Take (or a reading's passes together) met, as bits.
  BUS_BUSY_ISA = 0x1,       // the ISA-bus mutex was not obtained in time
  BUS_BUSY_EC = 0x2,        // the EC mutex was not obtained in time
  BUS_ABANDONED_ISA = 0x4,  // its holder had died: obtained, and the EC drained
  BUS_ABANDONED_EC = 0x8,
  BUS_FORCED_ISA = 0x10,  // still held at a safety write's bound: written without it
  BUS_FORCED_EC = 0x20,
  BUS_BUSY = BUS_BUSY_ISA | BUS_BUSY_EC,
  BUS_ABANDONED = BUS_ABANDONED_ISA | BUS_ABANDONED_EC,
  BUS_FORCED = BUS_FORCED_ISA | BUS_FORCED_EC,

  // What Open could not do, as bits: that mutex is left out.
  BUS_OPEN_FAILED_ISA = 0x1,
  BUS_OPEN_FAILED_EC = 0x2,
};

typedef void (*BusNote)(void* context, const char* text);

// The log lines of one group's report, for the thread that logs: one for the
// first busy group of a streak (`streak` says whether one is under way and is
// updated: a group without a busy mutex ends it, a forced one leaves it as it
// is), one naming the mutexes whose holder died, and one for each mutex a
// safety write went ahead without. `note` gets each line.
void DescribeBusReport(int report, int32_t* streak, BusNote note, void* context);

// The log line for what Open could not do, if anything.
void DescribeBusOpen(int failed, DWORD error, BusNote note, void* context);

class SharedBus {
 public:
  SharedBus();
  ~SharedBus();  // Close
  SharedBus(const SharedBus&) = delete;
  SharedBus& operator=(const SharedBus&) = delete;

  // Creates both mutexes so that any user's tool may open them, or opens the
  // ones another tool made. Returns the BUS_OPEN_FAILED_* bits of those it
  // has neither made nor opened; `error` gets the last one's Windows error.
  // Names other than the agreed ones are for tests.
  int Open(const char* isa_name = kIsaBusMutex, const char* ec_name = kEcMutex,
           DWORD* error = NULL);
  void Close();

  // Takes the mutexes it has, in order, each waited for at most `limit_ms`.
  // 1 when all are held: then Release follows. 0 when one was not obtained in
  // time: none is held then. `report` (never cleared here) gets the BUS_*
  // bits of what it met. An abandoned mutex counts as held; its holder died
  // inside a transaction, so a byte the EC still offers is taken before
  // anything else reaches it. Without mutexes (never opened) it holds
  // nothing and makes no port access.
  int Take(DWORD limit_ms, int* report);
  // For a write that must not wait for ever (the hand-back, the critical
  // override): takes what it can by `limit_ms` in all and goes on without
  // the rest, reported as BUS_FORCED_* bits. Always followed by Release.
  void TakeOrForce(DWORD limit_ms, int* report);
  // Lets go of the mutexes the last Take or TakeOrForce holds.
  void Release();

  // Fields, in this order. Opened and closed by the window thread, while no
  // other thread takes them; then taken and released by whichever thread
  // holds EcLock.
  HANDLE mutex[SHARED_BUS_MUTEXES];  // ISA bus, then EC; NULL: left out
  int held[SHARED_BUS_MUTEXES];      // by the thread inside EcLock, between Take and Release

 private:
  int TakeOne(int i, DWORD limit_ms, int* report, int* abandoned);
};

#endif
