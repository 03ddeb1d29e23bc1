// The program's EC groups, bound to the simulated WinIo.dll as the program
// binds it, while a second process on the same simulated EC reads a register
// of its own in a tight loop. With both taking the shared mutexes nothing
// goes wrong on either side; without them the same load corrupts readings
// and fan writes, so this test shows what the mutexes are for.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "ec/acquire.h"
#include "ec/ecport.h"
#include "ec/realseams.h"
#include "ec/seams.h"
#include "ec/winio.h"
#include "sim/simcontrol.h"
#include "tests/support/scratch.h"

namespace {

const int kHammerReg = 0x10, kHammerValue = 0x5A;  // unlike any fan byte or temperature

struct Outcome {
  int readings = 0, bad_readings = 0;  // failed, or not the registers as pinned
  int commands = 0, bad_commands = 0;  // not reached, or read back wrong
  int hammer_exit = -1;
  uint32_t stray_writes = 0;  // register writes beyond the fan commands
  int wrong_fan_bytes = 0;    // fan bytes written that no command gave
};

class SharedBusSim : public ::testing::Test {
 protected:
  void SetUp() override {
    snprintf(channel_, sizeof channel_, "QuorvelBusSim%lu", GetCurrentProcessId());
    std::string ini = std::string("channel = ") + channel_ + "\nfan = 0x03\nload = 10\n";
    ASSERT_TRUE(CopyFileA(WinePath(SIM_WINIO_DLL).c_str(),
                          (scratch_.path() + "\\WinIo.dll").c_str(), FALSE));
    ASSERT_TRUE(WriteWholeFile(scratch_.path() + "\\simec.ini", ini));
    ASSERT_EQ(1, sim_.Create(channel_, ini.c_str()));
    for (int i = 0; i < 12; i++) ASSERT_EQ(1, sim_.SetRegister(sensor_map[i].reg, 40 + i));
    ASSERT_EQ(1, sim_.SetRegister(kHammerReg, kHammerValue));
    ASSERT_EQ(1, InitializeWinIoFrom(scratch_.path().c_str()));
    UseRealSeams();
    ResetEcTrace();
  }
  void TearDown() override {
    ShutdownWinIo();
    ResetSeams();
  }

  bool Truth(const EcSnapshot& s, int fan) {
    if (s.fan_control != fan) return false;
    for (int i = 0; i < 12; i++)
      if (s.sensor_temp[i] != 40 + i) return false;
    return true;
  }

  // `readings` verified readings, each followed by a fan command, while the
  // other process hammers; stops early once `enough` went wrong.
  Outcome Run(bool share, int readings, int enough) {
    Outcome o;
    SharedBus bus;
    if (share) {
      EXPECT_EQ(0, bus.Open());
    }
    EcLock lock(0, NULL);
    char stop_name[64];
    snprintf(stop_name, sizeof stop_name, "%sStop%d", channel_, share ? 1 : 0);
    HANDLE stop = CreateEventA(NULL, TRUE, FALSE, stop_name);
    std::string line = "\"" + WinePath(SIM_HAMMER_EXE) + "\" rdec \"" + scratch_.path() +
                       "\\WinIo.dll\" " + channel_ + " " + stop_name + (share ? " 1 " : " 0 ") +
                       "10 5a";
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    EXPECT_TRUE(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
    // Under way once its transactions count.
    SimEcState snap;
    sim_.Snapshot(&snap);
    uint32_t before = snap.counters.read_transactions;
    for (int i = 0; i < 500 && snap.counters.read_transactions < before + 50; i++) {
      Sleep(10);
      sim_.Snapshot(&snap);
    }
    EXPECT_GE(snap.counters.read_transactions, before + 50) << "the other process did not start";
    uint32_t writes_before = snap.counters.write_transactions;
    uint32_t fan_before = snap.counters.fan_writes;

    int fan = 0x03;
    while (o.readings < readings && o.bad_readings + o.bad_commands < enough) {
      EcSnapshot s;
      o.readings++;
      if (!AcquireVerified(lock, bus, s, nullptr) || !Truth(s, fan)) o.bad_readings++;
      fan = fan == 0x03 ? 0x05 : 0x03;
      FanWrite w;
      w.byte = 0;
      WriteFanVerified(lock, bus, fan, w, nullptr);
      o.commands++;
      if (!w.reached_ec || !w.read_ok || w.byte != fan) {
        o.bad_commands++;
        sim_.SetRegister(0x2F, fan);  // the next reading compares with it
        sim_.Command("set reg 2f auto");
      }
    }
    SetEvent(stop);
    DWORD code = 99;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    GetExitCodeProcess(pi.hProcess, &code);
    o.hammer_exit = (int)code;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(stop);

    sim_.Snapshot(&snap);
    uint32_t fan_writes = snap.counters.fan_writes - fan_before;
    o.stray_writes = snap.counters.write_transactions - writes_before - fan_writes;
    // The last writes, as far as the log reaches back.
    for (uint32_t n = 0; n < fan_writes && n < SIM_FAN_LOG; n++) {
      uint8_t v = snap.counters.fan_write_log[(snap.counters.fan_writes - 1 - n) % SIM_FAN_LOG];
      if (v != 0x03 && v != 0x05) o.wrong_fan_bytes++;
    }
    if (fan_writes != (uint32_t)o.commands) o.wrong_fan_bytes++;
    return o;
  }

  ScratchDir scratch_{"sharedbus-sim"};
  char channel_[48] = "";
  SimControl sim_;
};

TEST_F(SharedBusSim, WithTheMutexesAnotherToolsTransactionsCorruptNothing) {
  Outcome o = Run(true, 300, 1);
  EXPECT_EQ(300, o.readings);
  EXPECT_EQ(0, o.bad_readings);
  EXPECT_EQ(0, o.bad_commands);
  EXPECT_EQ(0u, o.stray_writes);
  EXPECT_EQ(0, o.wrong_fan_bytes);
  EXPECT_EQ(0, o.hammer_exit) << "the other tool read a wrong byte";
  printf("shared: %d readings and commands, none wrong\n", o.readings);
}

TEST_F(SharedBusSim, WithoutThemTheSameLoadCorruptsReadingsAndFanWrites) {
  // Up to ten times the shared case's load, ended at the fifth fault: on a
  // loaded machine of two CPUs the two processes can take turns for hundreds
  // of transactions before they interleave inside one.
  Outcome o = Run(false, 3000, 5);
  int wrong = o.bad_readings + o.bad_commands + (int)o.stray_writes + o.wrong_fan_bytes;
  EXPECT_GT(wrong, 0) << "no transaction of ours was disturbed";
  EXPECT_NE(2, o.hammer_exit);
  printf(
      "not shared: %d readings, %d bad; %d commands, %d bad; %u stray writes; %d wrong fan "
      "bytes; the other tool's exit %d\n",
      o.readings, o.bad_readings, o.commands, o.bad_commands, o.stray_writes, o.wrong_fan_bytes,
      o.hammer_exit);
}

}  // namespace
