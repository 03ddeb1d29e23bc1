// The process: driver start, the one dialog, the message loop, the teardown.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "app/autostartline.h"
#include "app/buildfolder.h"
#include "app/messageloop.h"
#include "core/autostart.h"
#include "core/autostarttask.h"
#include "app/probe.h"
#include "app/probereport.h"
#include "core/maindialog.h"
#include "ec/ecport.h"
#include "ec/portbackend.h"
#include "ec/realseams.h"
#include "log/eventlog.h"
#include "log/logtext.h"
#include "safetynet/crash.h"
#include "safetynet/guard.h"
#include "safetynet/guardline.h"
#include "safetynet/runmarker.h"
#include "safetynet/singleinstance.h"
#include "text/format.h"
#include "settings/settingsparser.h"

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
  int length = FormatText(ini, sizeof ini, "%s%squorvel.ini", folder, cut == 2 ? "" : "\\");
  if (length < 0 || length >= (int)sizeof ini) return 0;
  DWORD attributes = GetFileAttributesA(ini);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return SetCurrentDirectoryA(folder) != 0;
}

// The system's text for `error` into `text`; empty when there is none. A
// text too long for the buffer fails the call, and the number stands alone.
void SystemText(uint32_t error, char* text, DWORD size) {
  if (error == 0 || !FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    NULL, error, 0, text, size, NULL))
    text[0] = '\0';
  text[size - 1] = '\0';
}

// The fixed message box, and below it why the driver did not start.
void ShowDriverFailure(const PortStartFailure& why) {
  char winio_text[WINIO_SYSTEM_TEXT_SIZE] = "";
  char pawnio_text[WINIO_SYSTEM_TEXT_SIZE] = "";
  SystemText(why.winio.error, winio_text, sizeof winio_text);
  SystemText(why.pawnio.error, pawnio_text, sizeof pawnio_text);
  char text[PORT_BOX_TEXT_SIZE];
  ComposePortBoxText(text, sizeof text, why, pawnio_text, winio_text);
  MessageBoxA(NULL, text, "Quorvel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// Which port driver the settings ask for; the file is read again, with its
// echo, once the dialog exists. Nothing is logged here.
int DriverSetting() {
  Settings settings;
  SetDefaultSettings(settings);
  SettingsNotes notes;
  LoadSettingsFile(settings, "quorvel.ini", &notes);
  return settings.driver;
}

// The program's teardown, in this order, at the exit command and at the end
// of the session alike.
void Teardown(MainDialog* dialog) {
  delete dialog;
  StopPortBackend();
}

// The session may end the process as soon as WM_ENDSESSION returns.
void EndProcessNow(MainDialog* dialog) {
  Teardown(dialog);
  ExitProcess(0);
}

// The caller's standard output or error: redirected by a script or an
// installer, or else the console of the prompt the command was typed at (a
// program without a console of its own has no handle there).
void TellCaller(DWORD which, const char* text) {
  HANDLE out = GetStdHandle(which);
  HANDLE opened = INVALID_HANDLE_VALUE;
  if ((out == NULL || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
    out = opened = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, 0, NULL);
  if (out == NULL || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(out, text, (DWORD)strlen(text), &written, NULL);
  WriteFile(out, "\r\n", 2, &written, NULL);
  if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
}

// `quorvel.exe /autostart on|off`: no box, as an installer runs unattended;
// the exit code and one line say how it went.
int RunAutostartLine(int request) {
  if (request == AUTOSTART_LINE_BAD) {
    TellCaller(STD_ERROR_HANDLE, "usage: quorvel.exe /autostart on|off");
    return AUTOSTART_EXIT_USAGE;
  }
  char text[AUTOSTART_TEXT_SIZE];
  int ok = SetAutostart(request == AUTOSTART_LINE_ON, text, sizeof text);
  TellCaller(ok ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, text);
  return ok ? AUTOSTART_EXIT_DONE : AUTOSTART_EXIT_FAILED;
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
  int autostart = ParseAutostartLine(arguments);
  if (autostart != AUTOSTART_LINE_NONE) return RunAutostartLine(autostart);
  if (IsProbeArgument(arguments)) return RunProbe(DriverSetting());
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
  PortStartFailure why;
  if (!StartPortBackend(DriverSetting(), &why)) {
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
