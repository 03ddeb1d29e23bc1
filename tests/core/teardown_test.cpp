// The thread contract and the teardown around the reader: a reading reaches
// the window thread's `state` only with its answer, and a reader that hangs
// inside a driver call still lets the process end, with the log saying why.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/maindialog.h"
#include "ec/seams.h"
#include "tests/core/dialog_fixture.h"
#include "tests/ec/fake_ports.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/logread.h"
#include "tests/support/scratch.h"

namespace {

// The EC thread reads into its own snapshot and hands it over with its
// answer: while a reading runs (held at its first data byte, after the
// passes have begun), the window thread's `state` stays exactly as it was,
// whatever the window thread does with it meanwhile.
TEST(ThreadContract, AReadingIsHandedOverWithItsAnswerNeverWrittenIntoTheWindowsState) {
  FakePorts ec;
  ScratchDir scratch("contract");
  app_instance = GetModuleHandleA(NULL);
  ASSERT_TRUE(WriteWholeFile("quorvel.ini", "active=0\ncycle=60\n"));
  ec.regs[0x2F] = 0x03;
  HANDLE go = CreateEventA(NULL, TRUE, FALSE, NULL);
  volatile LONG held = 0;
  MainDialog d(app_instance);
  ASSERT_TRUE(PumpMessages(3000, [&] { return !d.EcBusy(); }));
  ASSERT_EQ(0x03, d.state.fan_control);
  // From now on every reading stops at its first byte until `go`.
  ec.on_data_read = [&](int, uint8_t&) {
    InterlockedExchange(&held, 1);
    WaitForSingleObject(go, 5000);
    return true;
  };
  ec.regs[0x2F] = 0x05;
  PostMessageA(d.window, WMU_READ, 0, 0);
  ASSERT_TRUE(PumpMessages(3000, [&] { return held != 0; }));
  ASSERT_EQ(EC_JOB_READING, d.ec_job);
  EcSnapshot before = d.state;
  d.ProcessSample();  // reads and shows `state`, as after any answer
  SetEvent(go);
  Sleep(50);  // the EC thread finishes its passes into its own copy
  EXPECT_EQ(0, memcmp(&before, &d.state, sizeof before)) << "written before the answer";
  ASSERT_TRUE(PumpMessages(3000, [&] { return !d.EcBusy(); }));
  ec.on_data_read = nullptr;
  EXPECT_EQ(0x05, d.state.fan_control);  // the answer brought it
  CloseHandle(go);
}

const char kDirVariable[] = "QUORVEL_HUNG_READER_DIR";

uint32_t HangInTheDriver(uint16_t, uint32_t*, uint8_t) {
  Sleep(INFINITE);
  return 0;
}

// In the child process: a dialog whose reader hangs in its first port call,
// then the teardown.
void DropADialogWithAHungReader(const char* dir) {
  SetCurrentDirectoryA(dir);
  app_instance = GetModuleHandleA(NULL);
  WriteWholeFile("quorvel.ini", "active=2\ncycle=60\n");  // no reading at construction
  port_get = HangInTheDriver;
  MainDialog* d = new MainDialog(app_instance);
  PumpMessages(3000, [&] { return d->ec_job == EC_JOB_READING; });
  Sleep(100);  // inside the call by now
  delete d;    // must end the process itself
  _exit(3);
}

TEST(Teardown, AReaderHungInADriverCallEndsTheProcessAndSaysSo) {
  // The child runs this body again: it finds the parent's folder by name
  // instead of making its own.
  char given[MAX_PATH] = "";
  std::unique_ptr<ScratchDir> scratch;
  if (GetEnvironmentVariableA(kDirVariable, given, sizeof given) == 0) {
    scratch.reset(new ScratchDir("hung"));
    snprintf(given, sizeof given, "%s", scratch->path().c_str());
    SetEnvironmentVariableA(kDirVariable, given);
  }
  EXPECT_EXIT(DropADialogWithAHungReader(given), testing::ExitedWithCode(0), "");
  SetEnvironmentVariableA(kDirVariable, NULL);
  std::vector<std::string> log = LoggedTexts(ReadWholeFile("quorvel.log"));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ((std::vector<std::string>{
                "Exit: the reading did not end within 2000 ms; the port driver is closed to it",
                "Exit: the reading hangs in the port driver; ending without stopping the driver"}),
            std::vector<std::string>(log.end() - 2, log.end()));
}

}  // namespace
