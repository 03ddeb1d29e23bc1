#include "ec/portgate.h"

int WaitGateIdle(PortGate& gate, uint32_t limit_ms) {
  for (uint32_t waited = 0; InterlockedCompareExchange(&gate.inside, 0, 0) != 0;
       waited += PORT_GATE_POLL_MS) {
    if (waited >= limit_ms) return 0;
    Sleep(PORT_GATE_POLL_MS);
  }
  return 1;
}
