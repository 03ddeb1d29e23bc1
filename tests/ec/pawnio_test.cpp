// The PawnIO client against the simulated device: opened and loaded once,
// one byte per port call through the module's two functions, the device's
// refusals taken as failures, nothing past the gate once it closed, and the
// handle closed at the stop. Also the choice of backend that binds the seams.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "ec/pawnio.h"
#include "ec/portbackend.h"
#include "ec/seams.h"
#include "sim/simcontrol.h"
#include "sim/simpawnio.h"
#include "sim/simpawniohost.h"
#include "tests/support/scratch.h"

namespace {

class PawnIo : public ::testing::Test {
 protected:
  void SetUp() override {
    snprintf(channel_, sizeof channel_, "QuorvelPawnIoTest%lu", GetCurrentProcessId());
    ASSERT_EQ(1, sim_.Create(channel_, "load = 10\n"));
    char why[128] = "";
    ASSERT_EQ(1, SimPawnIoStart(WinePath(SIM_PAWNIO_SYS).c_str(), why, sizeof why)) << why;
    ASSERT_EQ(1, SimPawnIoUseChannel(channel_));
    ASSERT_EQ(1, SimPawnIoWriteModule(Module().c_str(), 1));
  }
  void TearDown() override {
    StopPortBackend();
    ShutdownPawnIo();
    ResetSeams();
    EXPECT_EQ(1, SimPawnIoStop(10000));
  }
  std::string Module() { return dir_.path() + "\\" PAWNIO_MODULE_FILE; }
  SimEcState Snap() {
    static SimEcState s;
    EXPECT_EQ(1, sim_.Snapshot(&s));
    return s;
  }

  ScratchDir dir_{"pawnio", false};
  char channel_[48];
  SimControl sim_;
};

TEST_F(PawnIo, OpensAndLoadsOnceAndClosesAtTheStop) {
  ASSERT_EQ(1, InitializePawnIoFrom(dir_.path().c_str()));
  EXPECT_EQ(1, InitializePawnIoFrom(dir_.path().c_str()));  // no second open or load
  EXPECT_EQ(1u, Snap().counters.init_calls);
  uint32_t v = 0xDEADBEEF;
  ASSERT_EQ(1u, PawnIoGetPortVal(0x66, &v, 1));
  EXPECT_EQ(0u, v & ~0xFFu);  // one byte, nothing above it
  EXPECT_EQ(1u, Snap().counters.status_reads);
  EXPECT_EQ(1, ShutdownPawnIo());
  // The device sees the handle closed, as a stopped driver; Wine's device
  // host takes the close after CloseHandle has returned.
  DWORD start = GetTickCount();
  while (Snap().counters.shutdown_calls == 0 && GetTickCount() - start < 2000) Sleep(10);
  EXPECT_EQ(1u, Snap().counters.shutdown_calls);
  EXPECT_EQ(0, Snap().driver_open);
  EXPECT_EQ(1u, Snap().counters.init_calls);
}

TEST_F(PawnIo, WhatTheDeviceOrTheClientRefusesFails) {
  ASSERT_EQ(1, InitializePawnIoFrom(dir_.path().c_str()));
  uint32_t v = 0;
  struct Case {
    const char* name;
    uint32_t got;
  } cases[] = {
      {"a port other than the EC's", PawnIoGetPortVal(0x70, &v, 1)},
      {"a write to one", PawnIoSetPortVal(0x80, 0x12, 1)},
      {"two bytes", PawnIoGetPortVal(0x66, &v, 2)},
      {"no value", PawnIoGetPortVal(0x66, nullptr, 1)},
      {"a write of two bytes", PawnIoSetPortVal(0x62, 0x1234, 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(0u, c.got) << c.name;
  SimEcState s = Snap();
  EXPECT_EQ(0u, s.counters.status_reads + s.counters.data_reads + s.counters.port_writes);
  EXPECT_EQ(0u, s.counters.other_port_calls);
  // A fault of the EC fails the control, and so the call.
  ASSERT_EQ(1, sim_.SetFault(FAULT_STATUS_FAIL, 1));
  EXPECT_EQ(0u, PawnIoGetPortVal(0x66, &v, 1));
  EXPECT_EQ(1u, Snap().counters.failed_calls);
}

TEST_F(PawnIo, NoCallReachesTheDeviceAfterTheGateCloses) {
  ASSERT_EQ(1, InitializePawnIoFrom(dir_.path().c_str()));
  uint32_t v = 0;
  ASSERT_EQ(1u, PawnIoSetPortVal(0x66, 0x80, 1));
  uint32_t writes = Snap().counters.port_writes;
  ClosePawnIoGate();
  EXPECT_EQ(0u, PawnIoGetPortVal(0x66, &v, 1));
  EXPECT_EQ(0u, PawnIoSetPortVal(0x66, 0x80, 1));
  SimEcState s = Snap();
  EXPECT_EQ(writes, s.counters.port_writes);
  EXPECT_EQ(0u, s.counters.status_reads);
  EXPECT_EQ(0u, s.counters.closed_port_calls);
  EXPECT_EQ(1, ShutdownPawnIo());
  EXPECT_EQ(0u, PawnIoGetPortVal(0x66, &v, 1));
}

// The simulated device's own answers, as the real one with LpcACPIEC gives
// them: each refusal by its Windows error.
TEST_F(PawnIo, TheDeviceRefusesAsTheRealOneDoes) {
  HANDLE d = CreateFileA(PAWNIO_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                         0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, d);
  auto control = [&](DWORD code, const void* in, DWORD in_size, DWORD out_size, DWORD* got) {
    static unsigned long long out[4];
    SetLastError(0);
    BOOL ok = DeviceIoControl(d, code, (void*)in, in_size, out, out_size, got, NULL);
    return ok ? 0u : GetLastError();
  };
  unsigned char read[SIM_PAWNIO_FN_NAME + 8] = "ioctl_pio_read";
  read[SIM_PAWNIO_FN_NAME] = 0x66;
  unsigned char other[SIM_PAWNIO_FN_NAME + 8] = "ioctl_pio_read";
  other[SIM_PAWNIO_FN_NAME] = 0x70;
  unsigned char nothing[SIM_PAWNIO_FN_NAME + 8] = "ioctl_pio_nothing";
  const char module[] = SIM_PAWNIO_MODULE;
  std::string bad = module;
  bad[0] ^= 0x20;
  DWORD got = 99;
  struct Step {
    const char* name;
    DWORD code;
    const void* in;
    DWORD in_size, out_size;
    DWORD error;
  } steps[] = {
      {"a function before a module", SIM_PAWNIO_IOCTL_EXECUTE, read, sizeof read, 8,
       ERROR_INVALID_PARAMETER},
      {"a module without the signature", SIM_PAWNIO_IOCTL_LOAD, bad.data(), (DWORD)bad.size(), 0,
       577 /* ERROR_INVALID_IMAGE_HASH */},
      {"the module", SIM_PAWNIO_IOCTL_LOAD, module, sizeof module - 1, 0, 0},
      {"a second module", SIM_PAWNIO_IOCTL_LOAD, module, sizeof module - 1, 0,
       ERROR_BAD_COMMAND /* STATUS_INVALID_DEVICE_STATE */},
      {"the status port", SIM_PAWNIO_IOCTL_EXECUTE, read, sizeof read, 8, 0},
      {"another port", SIM_PAWNIO_IOCTL_EXECUTE, other, sizeof other, 8, ERROR_ACCESS_DENIED},
      {"a function the module lacks", SIM_PAWNIO_IOCTL_EXECUTE, nothing, sizeof nothing, 8,
       ERROR_NOT_FOUND},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.error, control(step.code, step.in, step.in_size, step.out_size, &got))
        << step.name;
  }
  EXPECT_EQ(8u, got);  // the read's one cell
  EXPECT_EQ(1u, Snap().counters.init_calls);
  EXPECT_EQ(1u, Snap().counters.status_reads);
  CloseHandle(d);
}

// Auto takes PawnIO when its device opens and binds the seams to it; a
// device that would not take the module does not fall back to WinIo.
TEST_F(PawnIo, TheBackendChoiceBindsTheSeamsToTheDriverItStarted) {
  struct Case {
    const char* name;
    int choice;
    bool good_module;
    int started;
    const char* backend;
    int tried;
    int pawnio_step;
  } cases[] = {
      {"auto", PORT_DRIVER_AUTO, true, 1, "PawnIO", PORT_TRIED_PAWNIO, PAWNIO_STARTED},
      {"pawnio", PORT_DRIVER_PAWNIO, true, 1, "PawnIO", PORT_TRIED_PAWNIO, PAWNIO_STARTED},
      {"auto, module refused", PORT_DRIVER_AUTO, false, 0, "", PORT_TRIED_PAWNIO,
       PAWNIO_MODULE_REFUSED},
      // No WinIo.dll in the folder: WinIo alone was tried.
      {"winio", PORT_DRIVER_WINIO, true, 0, "", PORT_TRIED_WINIO, PAWNIO_STARTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, SimPawnIoWriteModule(Module().c_str(), c.good_module));
    ResetSeams();
    PortStartFailure why;
    EXPECT_EQ(c.started, StartPortBackendFrom(dir_.path().c_str(), c.choice, &why));
    EXPECT_EQ(c.tried, why.tried);
    EXPECT_EQ(c.pawnio_step, why.pawnio.step);
    if (c.started) {
      EXPECT_STREQ(c.backend, PortBackendName());
      EXPECT_EQ(PORT_DRIVER_PAWNIO, InheritedPortDriver());
      uint32_t reads = Snap().counters.status_reads, v = 0;
      EXPECT_EQ(1u, port_get(0x66, &v, 1) & 0xFF);
      EXPECT_EQ(reads + 1, Snap().counters.status_reads);
      EXPECT_EQ(1, StopPortBackend());
    } else {
      EXPECT_EQ(WINIO_NO_DLL, c.tried & PORT_TRIED_WINIO ? why.winio.step : WINIO_NO_DLL);
    }
  }
}

}  // namespace
