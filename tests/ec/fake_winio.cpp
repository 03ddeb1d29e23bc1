// A port driver DLL for the binding's tests. Built twice: whole, and
// without SetPortVal. Its results carry junk above the low byte, as a C++
// bool returned in EAX may.
#include <stdint.h>

static volatile long calls = 0;
static uint32_t init_result = 0xABCDEF01u;

extern "C" {
__declspec(dllexport) uint32_t __stdcall InitializeWinIo() { return init_result; }
__declspec(dllexport) void __stdcall ShutdownWinIo() {}
__declspec(dllexport) uint32_t __stdcall GetPortVal(uint16_t port, uint32_t* value, uint8_t size) {
  calls++;
  if (port == 0x99) return 0xFFFFFF00u;  // low byte 0: failure
  *value = (uint32_t)port + size;
  return 0x12345601u;
}
#ifndef FAKE_WINIO_NO_SET
__declspec(dllexport) uint32_t __stdcall SetPortVal(uint16_t port, uint32_t value, uint8_t) {
  calls++;
  return port == 0x99 ? 0x100u : (value == 0x55 ? 0x0201u : 0u);
}
#endif
__declspec(dllexport) long __stdcall FakeCalls() { return calls; }
__declspec(dllexport) void __stdcall FakeFailInit() { init_result = 0x00000100u; }
}
