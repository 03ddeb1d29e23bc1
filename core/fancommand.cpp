// The fan command in two parts: asking, on the window thread, and finishing
// when the EC thread's read-back arrives. The write, the read-back and the
// beeps run on the EC thread (ec/ecthread.h).
#include <stdio.h>
#include <string.h>

#include "core/maindialog.h"
#include "res/resource.h"
#include "text/boundedtext.h"
#include "text/format.h"

static const char kLimitQuiet[] =
    "Max. Errors: the fan stays with the BIOS until a reading succeeds";

// The one place that decides the alarm: a command the EC did not take, and
// the critical override once the EC took it. It plays off this thread,
// before the EC thread's next job (but a safety one).
void MainDialog::AskAlarm() {
  if (worker.Running()) worker.AskAlarm();
}

void MainDialog::ShowLastCommand(const char* message, const char* timestamp) {
  char last_command[256] = "";
  FormatText(last_command, sizeof last_command, "%s   (%s)", message, timestamp);
  SetDlgItemTextA(window, IDC_LAST_COMMAND, last_command);
}

void MainDialog::CommandFan(const char* text, int level, int final_command) {
  AskFanCommand(text, level, final_command, AfterNothing);
}

void MainDialog::AskFanCommand(const char* text, int level, int final_command, AfterCommand after,
                               int safety) {
  // More than a few cannot wait at once (one from a sample, the exit, the
  // read-error limit); one more would only repeat what the next cycle asks.
  if (command_count == COMMAND_QUEUE) return;
  FanCommandTexts& command = commands[command_count++];
  memset(&command, 0, sizeof command);
  FormatTimestamp(command.timestamp, sizeof command.timestamp);
  FormatText(command.message, sizeof command.message, "%s: 设置风扇控制到 0x%02x, ", text,
             (unsigned)level);
  AppendText(command.message, sizeof command.message, "结果: ");
  command.level = level;
  command.final_command = final_command;
  command.after = after;
  command.safety = safety < 0 ? level == 0x80 : safety;
  AskEcThread();
}

int MainDialog::FinishFanCommand(const FanCommandTexts& command, WPARAM outcome) {
  char message[256];
  int result = 0;
  FormatText(message, sizeof message, "%s", command.message);

  // A refused command changed nothing on the EC, so it asks for no fresh
  // reading: a mode that keeps asking would otherwise read and log without
  // pause. The cycle timer still repeats the decision.
  if (command.passive) {
    AppendText(message, sizeof message, "命令已忽略 (被动模式)");
  } else {
    // No reading is out while a fan job is, so `state` is this thread's.
    if (outcome & FAN_READ_OK) state.fan_control = (uint8_t)(outcome & FAN_BYTE_MASK);
    if ((outcome & FAN_READ_OK) && (outcome & FAN_BYTE_MASK) == 0x80) DisarmWatch();
    if (outcome & FAN_TAKEN) {
      AppendText(message, sizeof message, "OK");
      result = 1;
    } else {
      // Written, but the deadline cut the read-back off: not confirmed.
      int unconfirmed = (outcome & FAN_WRITTEN) && (outcome & FAN_CUT_OFF);
      AppendText(message, sizeof message,
                 unconfirmed ? "已写入, 读回被截止, 未确认" : "无法设定风扇状态!!!!");
      Notify(BALLOON_FAN_ALARM, message);  // shown while the alarm sounds
      AskAlarm();
    }
    // Only a hand-back the EC took ends regulation for good; after a failed
    // one the program keeps regulating and a later exit writes again.
    if (command.final_command && result && (outcome & FAN_READ_OK)) fan_locked = 1;
  }

  ShowLastCommand(message, command.timestamp);
  // Before any verified reading there is no status to log: no empty line.
  if (status_line[0] != '\0') LogReading();
  AppendLog(message);
  if (!command.final_command && !command.passive) PostMessageA(window, WMU_READ, 0, 0);
  fan_result = result;

  switch (command.after) {
    case AfterExit:
      if (result)
        Quit();
      else
        exit_pending = 0;  // the program keeps running; a later exit asks again
      break;
    case AfterReadErrors:
      if (result) {
        limit_handed_back = 1;
        AppendLog(kLimitQuiet);
        // the readings failed; the fan is back under the BIOS's control
        Notify(BALLOON_READ_ERRORS, "无法读取 EC 状态, 风扇已交还 BIOS 控制");
        SendMessageA(window, WM_CLOSE, 0, 0);
      }
      break;
    case AfterSleep:
      AfterHandBack(AFTER_HAND_BACK_SLEEP, result);
      break;
    case AfterEndSession:
      AfterHandBack(AFTER_HAND_BACK_END, result);
      break;
    case AfterOverheatAlarm:
      // A command the EC did not take has sounded the alarm already.
      if (result) {
        char line[256];
        // highest temperature at the critical one: the fan runs at level 7
        FormatText(line, sizeof line, "最高温度 %d℃ 达到临界温度 %d℃, 风扇设为 7 级", (int)max_temp,
                   (int)settings.critical_temp);
        Notify(BALLOON_CRITICAL_START, line);  // shown while the alarm sounds
        AskAlarm();
      }
      break;
  }
  return result;
}
