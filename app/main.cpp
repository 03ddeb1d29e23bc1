// The process: driver start, the one dialog, the message loop, the teardown.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include "app/buildfolder.h"
#include "core/maindialog.h"
#include "ec/ecport.h"
#include "ec/winio.h"

namespace {

void LeaveBuildFolder() {
  char dir[256];
  memset(dir, 0, sizeof dir);
  DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
  if (n == 0 || n >= sizeof dir) dir[0] = '\0';
  if (CutFolderSuffix(dir, "\\Debug")) SetCurrentDirectoryA(dir);
  if (CutFolderSuffix(dir, "\\Release")) SetCurrentDirectoryA(dir);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  app_instance = instance;
  InitCommonControls();
  LeaveBuildFolder();
  if (!InitializeWinIo()) {
    MessageBoxA(NULL,
                "Error during initialization of WinIo Driver.\r\n"
                "(winio.sys missing in app folder or failed to load)",
                "Quorvel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return 1;
  }
  ResetEcTrace();
  MainDialog* dialog = new MainDialog(instance);
  dialog->RunMessageLoop();
  delete dialog;
  ShutdownWinIo();
  return 0;
}
