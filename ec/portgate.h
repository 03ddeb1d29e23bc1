// The gate every call into a port driver passes: open from a successful
// start until the stop, and a count of the calls inside, so that a stop
// knows when no call can reach the driver any more. One per backend.
// Windows only.
#ifndef QUORVEL_EC_PORTGATE_H
#define QUORVEL_EC_PORTGATE_H

#include <windows.h>
#include <stdint.h>

// Two counters that are zero before any code runs, so there is nothing to set
// up lazily and no set-up to race; a call that hangs in the driver holds no
// lock that the stop would wait on.
struct PortGate {
  volatile LONG open;
  volatile LONG inside;  // calls past the gate, maybe inside the driver
};

enum { PORT_GATE_POLL_MS = 5 };

// A call counts itself in before it looks at the gate, so a stop that closed
// the gate and then finds no call inside knows that none will reach the
// driver any more. 0 (failure) when the gate is closed.
template <class Call>
uint32_t ThroughGate(PortGate& gate, Call call) {
  uint32_t r = 0;
  InterlockedIncrement(&gate.inside);
  if (InterlockedCompareExchange(&gate.open, 0, 0)) r = call();
  InterlockedDecrement(&gate.inside);
  return r;
}

inline int GateOpen(PortGate& gate) { return InterlockedCompareExchange(&gate.open, 0, 0) != 0; }
inline void OpenGate(PortGate& gate) { InterlockedExchange(&gate.open, 1); }
inline void CloseGate(PortGate& gate) { InterlockedExchange(&gate.open, 0); }

// 1 once no call is inside the driver, 0 when one still is after `limit_ms`.
int WaitGateIdle(PortGate& gate, uint32_t limit_ms);

#endif
