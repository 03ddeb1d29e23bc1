// The real quorvel.exe started in a scratch folder beside the simulated
// WinIo.dll, driven and watched from outside: window messages, control
// texts, the simulated EC's control channel, the log file, the exit code.
#ifndef QUORVEL_TESTS_E2E_PROGRAM_RUN_H
#define QUORVEL_TESTS_E2E_PROGRAM_RUN_H

#include <windows.h>

#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/simcontrol.h"

extern const char kMainTitle[];

class ProgramRun : public ::testing::Test {
 protected:
  enum Layout {
    kPlain = 0,
    kNoDriver = 1,       // no WinIo.dll beside the program
    kDebugFolder = 2,    // program, driver and working directory in scratch\Debug
    kPartialDriver = 4,  // in place of the simulated driver, a WinIo.dll lacking an export
    kElsewhere = 8       // started with an empty working folder, scratch\work
  };

  void SetUp() override;
  void TearDown() override;

 public:
  // Makes the scratch folder: the program, the driver with a simec.ini that
  // names this test's own channel, and quorvel.ini with `settings` in the
  // folder the program should read it from. The simulated EC is made here
  // from `scene`, before the program starts, and stays ours until TearDown.
  void Prepare(const char* settings, const char* scene, int layout = kPlain);
  // The notebook the registry shows the program, planted by Prepare: a name
  // of sim/simnotebook.h ("p50", "no_dsdt", ...); the T43 unless a test asks.
  void UseMachine(const char* name) { machine_ = name; }
  void WriteText(const std::string& path, const char* text);
  bool Launch(const char* arguments = nullptr);
  // Another copy of the program beside ours, in its folder; the caller
  // closes the handles in `process`.
  bool LaunchAnother(const char* arguments, PROCESS_INFORMATION* process);

  // The main window of our process, found by its caption; visible unless
  // `visible` is false. NULL after `ms`.
  HWND WaitWindow(DWORD ms, bool visible = true);
  // Another top-level window of our process by class and caption.
  HWND FindOwnWindow(const char* cls, const char* caption);
  bool WaitExit(DWORD ms, DWORD* code);
  // Clicks away the program's message box `box` while it still runs; true
  // when the program then ended within 5 s, with its exit code in `code`.
  bool DismissBox(HWND box, DWORD* code);
  // The processes `parent` started that still run (the guard of the program).
  static std::vector<DWORD> Children(DWORD parent);
  static bool WaitGone(DWORD pid, DWORD ms);
  bool Running();

  // Controls of the main window.
  std::string Text(int id);
  bool Checked(int id);
  bool Enabled(int id);
  int CheckedMode();  // 1 BIOS, 2 smart, 3 manual, 0 none, -1 several or no answer
  bool Click(int id);
  bool SetText(int id, const char* text);
  bool Post(UINT message, WPARAM wparam, LPARAM lparam);
  // One WM_NULL round trip in milliseconds, or -1 without an answer in 1 s.
  double RoundTripMs();

  // quorvel.log in the folder above the program in the Debug layout, else
  // beside it; empty when there is none.
  std::string Log();
  bool LogExists(const std::string& folder);
  static int Count(const std::string& text, const std::string& what);

  SimEcState Snap();
  int Fan() { return sim_.Register(0x2F); }
  // Every present sensor but the CPU's at 30; the CPU's at `cpu`, so one
  // register write changes the highest temperature at once.
  void PinTemps(int cpu);
  void PinCpu(int cpu);

  bool WaitFor(const std::function<bool()>& done, DWORD ms);
  // Until the last-command field shows `message` and the log holds the line
  // for the nth time.
  bool WaitCommand(const std::string& message, int nth, DWORD ms);
  // Until at least `more` read transactions after the current count.
  bool WaitReads(uint32_t more, DWORD ms);
  // Until no reading has run for 300 ms, then until the next one (a tick of
  // the cycle timer when nothing else asks) has run and ended.
  bool SyncToCycle(DWORD ms);

  const char* machine_ = nullptr;
  std::string dir_;       // scratch folder
  std::string exe_dir_;   // where the program and the driver lie
  std::string work_dir_;  // its working directory: exe_dir_ unless kElsewhere
  char channel_[48] = "";
  SimControl sim_;
  PROCESS_INFORMATION process_ = {};
  HWND window_ = NULL;
  DWORD launched_at_ = 0;
  SimEcState snap_;
};

#endif
