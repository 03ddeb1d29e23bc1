// The process: driver start, the one dialog, the message loop, the teardown.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "app/buildfolder.h"
#include "app/messageloop.h"
#include "app/probe.h"
#include "app/probereport.h"
#include "core/maindialog.h"
#include "ec/ecport.h"
#include "ec/realseams.h"
#include "ec/winio.h"
#include "log/eventlog.h"
#include "log/logtext.h"
#include "safetynet/crash.h"
#include "safetynet/guard.h"
#include "safetynet/guardline.h"
#include "safetynet/runmarker.h"
#include "safetynet/singleinstance.h"

namespace {

void LeaveBuildFolder() {
  char dir[256];
  memset(dir, 0, sizeof dir);
  DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
  if (n == 0 || n >= sizeof dir) dir[0] = '\0';
  if (CutFolderSuffix(dir, "\\Debug")) SetCurrentDirectoryA(dir);
  if (CutFolderSuffix(dir, "\\Release")) SetCurrentDirectoryA(dir);
}

// Started from a shortcut or at logon, the working folder may be anywhere:
// when it has no settings and the program's own folder has, both files are
// taken from there. `folder` gets that folder.
int UseSettingsBesideProgram(char* folder, DWORD size) {
  if (GetFileAttributesA("quorvel.ini") != INVALID_FILE_ATTRIBUTES) return 0;
  DWORD n = GetModuleFileNameA(NULL, folder, size);
  int cut = n == 0 || n >= size ? 0 : CutToFolder(folder);
  if (cut == 0) return 0;
  char ini[MAX_PATH + 16];
  int length = snprintf(ini, sizeof ini, "%s%squorvel.ini", folder, cut == 2 ? "" : "\\");
  if (length < 0 || length >= (int)sizeof ini) return 0;
  DWORD attributes = GetFileAttributesA(ini);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return SetCurrentDirectoryA(folder) != 0;
}

// The fixed message box, and below it why the driver did not start.
void ShowDriverFailure(const WinIoFailure& why) {
  char system_text[WINIO_SYSTEM_TEXT_SIZE] = "";
  // A text too long for the buffer fails the call, and the number stands alone.
  if (why.error == 0 || !FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        NULL, why.error, 0, system_text, sizeof system_text, NULL))
    system_text[0] = '\0';
  system_text[sizeof system_text - 1] = '\0';
  char text[WINIO_BOX_TEXT_SIZE];
  ComposeWinIoBoxText(text, sizeof text, why, system_text);
  MessageBoxA(NULL, text, "Quorvel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// The program's teardown, in this order, at the exit command and at the end
// of the session alike.
void Teardown(MainDialog* dialog) {
  delete dialog;
  ShutdownWinIo();
}

// The session may end the process as soon as WM_ENDSESSION returns.
void EndProcessNow(MainDialog* dialog) {
  Teardown(dialog);
  ExitProcess(0);
}

void CrashHandBack(void* dialog, const char* what) { ((MainDialog*)dialog)->CrashHandBack(what); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
  app_instance = instance;
  UseRealSeams();
  HANDLE main_process = NULL, flag = NULL;
  int dual_fan = 0;
  if (ParseGuardArguments(arguments, &main_process, &flag, &dual_fan))
    return RunGuard(main_process, flag, dual_fan);
  if (IsProbeArgument(arguments)) return RunProbe();
  InitCommonControls();
  LeaveBuildFolder();
  char program_folder[MAX_PATH] = "";
  int beside = UseSettingsBesideProgram(program_folder, sizeof program_folder);
  if (!TakeSingleInstance()) {
    if (ShowFirstCopy()) return 0;
    ReportNameHeld();
    return NAME_HELD_EXIT_CODE;
  }
  char previous_run[LOG_LINE_SIZE];
  ReportStaleRunMarker(previous_run, sizeof previous_run);  // the first line of this run
  WinIoFailure why;
  if (!InitializeWinIo(&why)) {
    ShowDriverFailure(why);
    return 1;
  }
  ResetEcTrace();
  MainDialog* dialog = new MainDialog(instance, beside ? program_folder : NULL);
  dialog->watch.enabled = 1;
  dialog->end_process = EndProcessNow;
  dialog->ReportPreviousRun(previous_run);
  dialog->StartWatch();
  InstallCrashHandBack(CrashHandBack, dialog);
  RunMessageLoop(dialog->window);
  Teardown(dialog);
  return 0;
}
