// quorvel.exe /probe: one verified reading and the raw registers of interest,
// the identity and the firmware's word, into quorvel-probe.txt beside the
// program and a message box. Reads only: no EC write, no guard, no window.
#include "app/probe.h"

#include <windows.h>
#include <string.h>

#include "app/buildfolder.h"
#include "app/probereport.h"
#include "ec/acquire.h"
#include "ec/eclock.h"
#include "ec/ecmachine.h"
#include "ec/ecport.h"
#include "ec/sharedbus.h"
#include "ec/winio.h"
#include "ec/winiofailure.h"
#include "log/ownfile.h"
#include "safetynet/singleinstance.h"
#include "text/boundedtext.h"

namespace {

const char kProbeFile[] = "quorvel-probe.txt";

typedef LONG(WINAPI* RtlGetVersionCall)(OSVERSIONINFOEXW*);
typedef BOOL(WINAPI* IsWow64ProcessCall)(HANDLE, BOOL*);

// Both looked up at run time: XP before SP2 lacks IsWow64Process, and
// GetVersionEx tells a program without a compatibility entry an older
// Windows than it runs on.
void DescribeWindows(ProbeFacts& f) {
  OSVERSIONINFOEXW v;
  memset(&v, 0, sizeof v);
  v.dwOSVersionInfoSize = sizeof v;
  RtlGetVersionCall rtl =
      (RtlGetVersionCall)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
  if (!rtl || rtl(&v) != 0) {
    OSVERSIONINFOA a;
    memset(&a, 0, sizeof a);
    a.dwOSVersionInfoSize = sizeof a;
    if (GetVersionExA(&a)) {
      v.dwMajorVersion = a.dwMajorVersion;
      v.dwMinorVersion = a.dwMinorVersion;
      v.dwBuildNumber = a.dwBuildNumber;
    }
  }
  char service[64] = "";
  WideCharToMultiByte(CP_ACP, 0, v.szCSDVersion, -1, service, sizeof service, NULL, NULL);
  service[sizeof service - 1] = '\0';
  AppendFormat(f.windows, sizeof f.windows, "%lu.%lu build %lu%s%s", v.dwMajorVersion,
               v.dwMinorVersion, v.dwBuildNumber, service[0] ? " " : "", service);
  IsWow64ProcessCall wow =
      (IsWow64ProcessCall)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process");
  BOOL is_wow = FALSE;
  f.windows_64 = wow && wow(GetCurrentProcess(), &is_wow) && is_wow;
}

void ReadEc(ProbeFacts& f) {
  WinIoFailure why;
  if (!InitializeWinIo(&why)) {
    ComposeWinIoBoxText(f.driver_failure, sizeof f.driver_failure, why, "");
    if (!f.driver_failure[0]) AppendText(f.driver_failure, sizeof f.driver_failure, "?");
    return;
  }
  ResetEcTrace();
  // The EC layer's own gate keeps 0x2F and 0x31 unwritten; the first reading
  // takes the layout the EC's revision names, and one fan is read.
  ResetEcMachine();
  ec_machine.may_write = 0;
  ec_machine.revision_state = EC_REVISION_WANTED;
  {
    EcLock lock(0, NULL);
    // Other tools that keep to the shared mutexes wait for the probe's reads.
    SharedBus bus;
    bus.Open();
    f.verified = AcquireVerified(lock, bus, f.reading, NULL);
    if (lock.Lock(EC_WAIT_LIMIT_MS)) {
      int report = 0;
      if (bus.Take(SHARED_BUS_WAIT_MS, &report)) {
        for (int i = 0; i < PROBE_REGISTER_COUNT; i++)
          f.read[i] = readec(kProbeRegisters[i], &f.value[i]);
        bus.Release();
      }
      lock.Release();
    }
  }
  ShutdownWinIo();
}

// Beside the program, through the checks every file of the program passes.
int WriteBesideProgram(const char* text, char* why, int why_size) {
  char folder[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, folder, sizeof folder);
  if (n == 0 || n >= sizeof folder || !CutToFolder(folder) || !SetCurrentDirectoryA(folder)) {
    AppendText(why, why_size, "找不到程序所在的文件夹");
    return 0;
  }
  OwnFile file = OpenOwnFile(kProbeFile, GENERIC_WRITE, 0, 1);
  if (file.how != OWN_FILE_OPENED && file.how != OWN_FILE_CREATED) {
    if (file.how == OWN_FILE_REFUSED)
      AppendFormat(why, why_size, "%s 的位置上是文件夹或链接", kProbeFile);
    else
      AppendFormat(why, why_size, "无法打开 %s, Windows 错误 %lu", kProbeFile, file.error);
    return 0;
  }
  DWORD length = (DWORD)strlen(text), written = 0;
  int ok = WriteFile(file.handle, text, length, &written, NULL) && written == length &&
           SetEndOfFile(file.handle);
  if (!ok) AppendFormat(why, why_size, "无法写入 %s, Windows 错误 %lu", kProbeFile, GetLastError());
  CloseHandle(file.handle);
  return ok;
}

}  // namespace

int RunProbe() {
  // A second copy starting and stopping the driver breaks the first's.
  if (!TakeSingleInstance()) {
    MessageBoxA(NULL, "Quorvel 正在运行. 请先结束它, 再运行 quorvel.exe /probe.", "Quorvel",
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    return NAME_HELD_EXIT_CODE;
  }
  static ProbeFacts facts;  // large for a stack
  memset(&facts, 0, sizeof facts);
  DescribeWindows(facts);
  facts.backend = "WinIo";
  ReadMachineIdentity(facts.id);
  facts.model = LookUpModel(facts.id.bios_version);
  CheckFirmware(facts.id, facts.model, facts.firmware);
  ReadEc(facts);

  static char text[PROBE_REPORT_SIZE + 256];
  ComposeProbeReport(facts, text, PROBE_REPORT_SIZE);
  char why[160] = "";
  int written = WriteBesideProgram(text, why, sizeof why);
  if (!written) AppendFormat(text, sizeof text, "\r\n%s\r\n", why);
  MessageBoxA(NULL, text, "Quorvel",
              MB_OK | (written ? MB_ICONINFORMATION : MB_ICONWARNING) | MB_SETFOREGROUND);
  return written ? 0 : 1;
}
