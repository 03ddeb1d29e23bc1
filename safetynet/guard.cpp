#include "safetynet/guard.h"

#include <stdio.h>

#include "ec/ecmachine.h"
#include "ec/handback.h"
#include "ec/portbackend.h"
#include "log/eventlog.h"
#include "log/logtext.h"
#include "safetynet/runmarker.h"
#include "text/format.h"

int RunGuard(HANDLE main_process, HANDLE flag, int dual_fan) {
  // Started only where the main process may write; the fans are its.
  ec_machine.dual_fan = dual_fan;
  WaitForSingleObject(main_process, INFINITE);
  // A clean end cleared the flag after its verified hand-back.
  if (WaitForSingleObject(flag, 0) != WAIT_OBJECT_0) return 0;
  DWORD code = 0;
  GetExitCodeProcess(main_process, &code);
  int driver = StartPortBackend(InheritedPortDriver());
  int read = 0;
  uint8_t fan = 0;
  // The main process may have died inside a transaction: each try first
  // takes a byte it left in the output buffer.
  int verified = driver && HandBackFan(GUARD_HAND_BACK_TRIES, 1, &fan, &read);
  char byte[8];
  FormatText(byte, sizeof byte, "0x%02x", (unsigned)fan);
  char text[LOG_LINE_SIZE];
  FormatText(text, sizeof text,
             "守护进程: 主程序在调节风扇时结束 (退出码 %lu), 设置风扇控制到 0x80, 结果: %s, "
             "风扇控制现为 %s",
             code,
             verified ? "OK"
             : driver ? "无法设定风扇状态!!!!"
                      : "端口驱动无法启动",
             read ? byte : "无法读取");
  AppendLogFileLine(text);
  if (verified) RemoveRunMarker();
  if (driver) StopPortBackend();
  return verified ? 0 : 1;
}
