// The fan command in two parts: asking, on the window thread, and finishing
// when the EC thread's read-back arrives. The write, the read-back and the
// beeps run on the EC thread (ec/ecthread.h).
#include <stdio.h>
#include <string.h>

#include "core/maindialog.h"
#include "log/timestamp.h"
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

// The exit, the read-error limit, sleep and the session's end: asked when no
// reading is new, and told in full every time.
static int IsHandBack(const FanCommandTexts& command) {
  return command.after == AfterExit || command.after == AfterReadErrors ||
         command.after == AfterSleep || command.after == AfterEndSession;
}

// The commands a reading's decision asks (a mode's, the critical override's)
// come again with the next cycle's reading while the EC does not take them.
static int AskedByReading(const FanCommandTexts& command) {
  return !command.final_command && !IsHandBack(command);
}

// The state that led to the command. A hand-back comes after the last
// verified reading, maybe long after: that reading goes with its own time.
void MainDialog::LogCommandStatus(const FanCommandTexts& command) {
  // Before any verified reading there is no status to log: no empty line.
  if (status_line[0] == '\0') return;
  if (!IsHandBack(command)) {
    LogReading();
    return;
  }
  char stamp[128];
  char line[sizeof status_line + sizeof stamp + 16];
  FormatTimestampAt(verified_at, stamp, sizeof stamp);
  FormatText(line, sizeof line, "%s (读于 %s)", status_line, stamp);
  AppendLog(line);
}

int MainDialog::FinishFanCommand(const FanCommandTexts& command, WPARAM outcome) {
  char message[256];
  int result = 0;
  int report = STREAK_FIRST;  // a failure's lines and alarm
  FormatText(message, sizeof message, "%s", command.message);

  // An ignored command changed nothing on the EC, so it asks for no fresh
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
      if (AskedByReading(command))
        report = command_streak.Failed(GetTickCount(), command.timestamp);
      if (report != STREAK_SILENT) {
        Notify(BALLOON_FAN_ALARM, message);  // shown while the alarm sounds
        AskAlarm();
      }
    }
    // Only a hand-back the EC took ends regulation for good; after a failed
    // one the program keeps regulating and a later exit writes again.
    if (command.final_command && result && (outcome & FAN_READ_OK)) fan_locked = 1;
  }

  ShowLastCommand(message, command.timestamp);
  if (report == STREAK_FIRST) {
    LogCommandStatus(command);
    AppendLog(message);
  } else if (reading_unlogged) {
    LogReading();  // the first reading after failed ones, logged all the same
  }
  reading_unlogged = 0;
  if (report == STREAK_MINUTE) {
    char line[256];
    command_streak.MinuteLine(line, sizeof line);
    AppendLog(line);
  }
  if (result && AskedByReading(command) && command_streak.Taken()) {
    char line[256];
    command_streak.EndLine(line, sizeof line);
    AppendLog(line);
  }
  // A command the EC did not take waits for the cycle, as an ignored one
  // does: read again at once, the same decision would ask it again at once.
  int read_now = result || !AskedByReading(command);
  if (!command.final_command && !command.passive && read_now) PostMessageA(window, WMU_READ, 0, 0);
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
