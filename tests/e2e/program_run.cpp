#include "tests/e2e/program_run.h"

#include <tlhelp32.h>
#include <stdio.h>
#include <string.h>

#include "res/resource.h"
#include "sim/simnotebook.h"
#include "tests/support/logread.h"
#include "tests/support/scratch.h"

const char kMainTitle[] = "Thinkpad T43 Quorvel V0.18";

namespace {

const DWORD kTalkMs = 5000;  // the longest a message to the program may take

struct Search {
  DWORD pid;
  const char* cls;
  const char* caption;
  bool visible;
  HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM param) {
  Search* s = (Search*)param;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != s->pid) return TRUE;
  if (s->visible && !IsWindowVisible(window)) return TRUE;
  char text[128] = "";
  if (s->cls) {
    GetClassNameA(window, text, sizeof text);
    if (strcmp(text, s->cls) != 0) return TRUE;
  }
  if (s->caption) {
    GetWindowTextA(window, text, sizeof text);
    if (strcmp(text, s->caption) != 0) return TRUE;
  }
  s->found = window;
  return FALSE;
}

// The EC a scene names (`machine = p50`), whose notebook the registry then
// shows; the T43 where it names none.
std::string SceneMachine(const char* scene) {
  std::string name = "t43";
  for (const char* line = scene; line && *line;
       line = strchr(line, '\n') ? strchr(line, '\n') + 1 : "") {
    char key[16], value[32];
    if (sscanf(line, " %15[a-z_] = %31[a-z0-9_]", key, value) == 2 && strcmp(key, "machine") == 0)
      name = value;
  }
  return name;
}

}  // namespace

void ProgramRun::SetUp() {
  static int serial = 0;
  serial++;
  char tmp[MAX_PATH];
  GetTempPathA(sizeof tmp, tmp);
  char name[64];
  snprintf(name, sizeof name, "quorvel-e2e-%lu-%d", GetCurrentProcessId(), serial);
  dir_ = std::string(tmp) + name;
  exe_dir_ = dir_;
  work_dir_.clear();
  machine_ = nullptr;
  snprintf(channel_, sizeof channel_, "QuorvelE2e%lu_%d", GetCurrentProcessId(), serial);
}

std::vector<DWORD> ProgramRun::Children(DWORD parent) {
  std::vector<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent)
      found.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return found;
}

bool ProgramRun::WaitGone(DWORD pid, DWORD ms) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return true;
  bool gone = WaitForSingleObject(h, ms) == WAIT_OBJECT_0;
  CloseHandle(h);
  return gone;
}

void ProgramRun::TearDown() {
  if (process_.hProcess) {
    // The guard hands the fan back after a kill; it ends before the folder goes.
    std::vector<DWORD> guards = Children(process_.dwProcessId);
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 10000);
    }
    for (DWORD pid : guards) {
      if (WaitGone(pid, 10000)) continue;
      HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
      if (!h) continue;
      TerminateProcess(h, 99);
      CloseHandle(h);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
  }
  sim_.Close();
  RemoveTree(dir_);
}

void ProgramRun::WriteText(const std::string& path, const char* text) {
  ASSERT_TRUE(WriteWholeFile(path, text)) << path;
}

void ProgramRun::Prepare(const char* settings, const char* scene, int layout) {
  ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), NULL)) << dir_;
  if (layout & kDebugFolder) {
    exe_dir_ = dir_ + "\\Debug";
    ASSERT_TRUE(CreateDirectoryA(exe_dir_.c_str(), NULL)) << exe_dir_;
  }
  if (layout & kElsewhere) {
    work_dir_ = dir_ + "\\work";
    ASSERT_TRUE(CreateDirectoryA(work_dir_.c_str(), NULL)) << work_dir_;
  }
  ASSERT_TRUE(
      CopyFileA(WinePath(QUORVEL_EXE).c_str(), (exe_dir_ + "\\quorvel.exe").c_str(), FALSE));
  if (!(layout & kNoDriver)) {
    const char* dll = layout & kPartialDriver ? FAKE_WINIO_PARTIAL : SIM_WINIO_DLL;
    ASSERT_TRUE(CopyFileA(WinePath(dll).c_str(), (exe_dir_ + "\\WinIo.dll").c_str(), FALSE));
  }
  std::string ini = std::string("channel = ") + channel_ + "\n";
  WriteText(exe_dir_ + "\\simec.ini", ini.c_str());
  WriteText(dir_ + "\\quorvel.ini", settings);
  ASSERT_EQ(1, sim_.Create(channel_, scene)) << "bad scene: " << scene;
  std::string name = machine_ ? machine_ : SceneMachine(scene);
  const SimNotebook* notebook = FindSimNotebook(name.c_str());
  ASSERT_NE(nullptr, notebook) << "no notebook " << name;
  ASSERT_EQ(1, PlantSimNotebook(*notebook)) << name;
}

bool ProgramRun::LaunchAnother(const char* arguments, PROCESS_INFORMATION* process) {
  std::string exe = exe_dir_ + "\\quorvel.exe";
  std::string line = "\"" + exe + "\"";
  if (arguments) line = line + " " + arguments;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  *process = {};
  return CreateProcessA(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, exe_dir_.c_str(), &si,
                        process) != 0;
}

bool ProgramRun::DismissBox(HWND box, DWORD* code) {
  if (!Running()) return false;
  window_ = box;
  return Click(IDOK) && WaitExit(5000, code);
}

bool ProgramRun::Launch(const char* arguments) {
  std::string exe = exe_dir_ + "\\quorvel.exe";
  std::string line = "\"" + exe + "\"";
  if (arguments) line = line + " " + arguments;
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  launched_at_ = GetTickCount();
  const std::string& work = work_dir_.empty() ? exe_dir_ : work_dir_;
  return CreateProcessA(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, work.c_str(), &si,
                        &process_) != 0;
}

HWND ProgramRun::FindOwnWindow(const char* cls, const char* caption) {
  Search s = {process_.dwProcessId, cls, caption, true, NULL};
  EnumWindows(Match, (LPARAM)&s);
  return s.found;
}

HWND ProgramRun::WaitWindow(DWORD ms, bool visible) {
  window_ = NULL;
  WaitFor(
      [&] {
        Search s = {process_.dwProcessId, nullptr, kMainTitle, visible, NULL};
        EnumWindows(Match, (LPARAM)&s);
        window_ = s.found;
        return window_ != NULL || !Running();
      },
      ms);
  return window_;
}

bool ProgramRun::Running() {
  return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

bool ProgramRun::WaitExit(DWORD ms, DWORD* code) {
  if (WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) return false;
  return GetExitCodeProcess(process_.hProcess, code) != 0;
}

std::string ProgramRun::Text(int id) {
  HWND control = GetDlgItem(window_, id);
  char text[1024] = "";
  DWORD_PTR got = 0;
  if (!control || !SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_NORMAL,
                                       kTalkMs, &got))
    return "<no answer>";
  text[sizeof text - 1] = '\0';
  return text;
}

bool ProgramRun::Checked(int id) {
  HWND control = GetDlgItem(window_, id);
  DWORD_PTR state = 0;
  return control && SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, kTalkMs, &state) &&
         state == BST_CHECKED;
}

bool ProgramRun::Enabled(int id) { return IsWindowEnabled(GetDlgItem(window_, id)) != 0; }

int ProgramRun::CheckedMode() {
  int mode = 0;
  const int buttons[] = {IDC_MODE_BIOS, IDC_MODE_SMART, IDC_MODE_MANUAL};
  for (int i = 0; i < 3; i++) {
    if (!Checked(buttons[i])) continue;
    if (mode) return -1;
    mode = i + 1;
  }
  return mode;
}

bool ProgramRun::Click(int id) {
  DWORD_PTR r = 0;
  HWND control = GetDlgItem(window_, id);
  return control && SendMessageTimeoutA(control, BM_CLICK, 0, 0, SMTO_NORMAL, kTalkMs, &r);
}

bool ProgramRun::SetText(int id, const char* text) {
  DWORD_PTR r = 0;
  HWND control = GetDlgItem(window_, id);
  return control &&
         SendMessageTimeoutA(control, WM_SETTEXT, 0, (LPARAM)text, SMTO_NORMAL, kTalkMs, &r);
}

bool ProgramRun::Post(UINT message, WPARAM wparam, LPARAM lparam) {
  return PostMessageA(window_, message, wparam, lparam) != 0;
}

double ProgramRun::RoundTripMs() {
  LARGE_INTEGER freq, a, b;
  QueryPerformanceFrequency(&freq);
  DWORD_PTR r = 0;
  QueryPerformanceCounter(&a);
  LRESULT ok = SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &r);
  QueryPerformanceCounter(&b);
  if (!ok) return -1;
  return (double)(b.QuadPart - a.QuadPart) * 1000.0 / (double)freq.QuadPart;
}

std::string ProgramRun::Log() { return ReadWholeFile(dir_ + "\\quorvel.log"); }

bool ProgramRun::LogExists(const std::string& folder) {
  return GetFileAttributesA((folder + "\\quorvel.log").c_str()) != INVALID_FILE_ATTRIBUTES;
}

int ProgramRun::Count(const std::string& text, const std::string& what) {
  return CountOf(text, what);
}

SimEcState ProgramRun::Snap() {
  SimEcState& copy = snap_;  // large for a thread's stack; one per run, for parallel runs
  memset(&copy, 0, sizeof copy);
  EXPECT_EQ(1, sim_.Snapshot(&copy));
  return copy;
}

void ProgramRun::PinTemps(int cpu) {
  SimEcState s = Snap();
  for (int i = 1; i < SIM_SENSORS; i++) {
    uint8_t reg = sim_sensor_regs[i];
    if (!s.absent[reg]) {
      EXPECT_EQ(1, sim_.SetRegister(reg, 30));
    }
  }
  PinCpu(cpu);
}

void ProgramRun::PinCpu(int cpu) { EXPECT_EQ(1, sim_.SetRegister(sim_sensor_regs[0], cpu)); }

bool ProgramRun::WaitFor(const std::function<bool()>& done, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
}

bool ProgramRun::WaitCommand(const std::string& message, int nth, DWORD ms) {
  return WaitFor(
      [&] {
        return Text(IDC_LAST_COMMAND).find(message + "   (") == 0 &&
               Count(Log(), message + "\r\n") >= nth;
      },
      ms);
}

bool ProgramRun::WaitReads(uint32_t more, DWORD ms) {
  uint32_t target = Snap().counters.read_transactions + more;
  return WaitFor([&] { return Snap().counters.read_transactions >= target; }, ms);
}

bool ProgramRun::SyncToCycle(DWORD ms) {
  DWORD start = GetTickCount();
  auto left = [&]() -> DWORD {
    DWORD spent = GetTickCount() - start;
    return spent >= ms ? 0 : ms - spent;
  };
  auto quiet_for = [&](DWORD quiet) {
    uint32_t last = Snap().counters.status_reads;
    DWORD since = GetTickCount();
    return WaitFor(
        [&] {
          uint32_t now = Snap().counters.status_reads;
          if (now != last) {
            last = now;
            since = GetTickCount();
          }
          return GetTickCount() - since >= quiet;
        },
        left());
  };
  if (!quiet_for(300)) return false;
  uint32_t idle = Snap().counters.status_reads;
  if (!WaitFor([&] { return Snap().counters.status_reads != idle; }, left())) return false;
  return quiet_for(200);
}
