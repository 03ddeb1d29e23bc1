#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/dialog_fixture.h"

namespace {

using Texts = std::vector<std::string>;

const char kHead[] = "关闭时: 设置风扇控制到 0x80, 结果: ";
const char kIgnored[] = "命令已忽略 (被动模式)";
const char kFailed[] = "无法设定风扇状态!!!!";
const Texts kAnnounce = {"beep 440/50"};
const Texts kAlarmed = {"beep 440/50",  "beep 880/300", "sleep 200",
                        "beep 880/300", "sleep 200",    "beep 880/300"};

enum Operation { Passive, Locked, Active };
enum ReadBack { Equal, Different, ReadFails };

struct Case {
  Operation operation;
  ReadBack read_back;
  int final_command;
  int result;
  const char* outcome;
  int locked_after;
  int reads_posted;
};

const Case kCases[] = {
    {Passive, Equal, 0, 0, kIgnored, 0, 0},
    {Passive, Equal, 1, 0, kIgnored, 0, 0},
    {Locked, Equal, 0, 0, kIgnored, 1, 0},
    {Locked, Equal, 1, 0, kIgnored, 1, 0},
    {Active, Equal, 0, 1, "OK", 0, 1},
    {Active, Equal, 1, 1, "OK", 1, 0},
    // A command the EC did not take waits for the next cycle's reading.
    {Active, Different, 0, 0, kFailed, 0, 0},
    {Active, Different, 1, 0, kFailed, 0, 0},
    {Active, ReadFails, 0, 0, kFailed, 0, 0},
    {Active, ReadFails, 1, 0, kFailed, 0, 0},
};

class CommandFanTest : public DialogTest {};

TEST_F(CommandFanTest, OutcomeTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "operation " << c.operation << ", read-back " << c.read_back
                                    << ", final " << c.final_command);
    dialog.settings.active = c.operation == Passive ? 0 : 1;
    dialog.fan_locked = c.operation == Locked ? 1 : 0;
    dialog.state.fan_control = 0x03;  // the last sample
    snprintf(dialog.status_line, sizeof dialog.status_line, "%s", "风扇: 0x03 / 最高: 58℃ (58)");
    ec.regs[0x2F] = 0x03;
    ec.refuse_fan_write = c.read_back == Different;
    ec.fail_data_read = c.read_back == ReadFails;
    ec.Forget();
    dialog.command_streak = CommandStreak();  // each row the first failure of its streak

    EXPECT_EQ(c.result, Command("关闭时", 0x80, c.final_command));

    std::string message = std::string(kHead) + c.outcome;
    std::string last = Text(IDC_LAST_COMMAND);
    EXPECT_EQ(message + "   (", last.substr(0, message.size() + 4));
    EXPECT_EQ(")", last.substr(last.empty() ? 0 : last.size() - 1));
    Texts log = LogTexts();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ((Texts{dialog.status_line, message}), Texts(log.end() - 2, log.end()));
    EXPECT_EQ(c.result ? kAnnounce : c.outcome == kFailed ? kAlarmed : kAnnounce, ec.sounds);
    EXPECT_EQ(c.locked_after, dialog.fan_locked);
    EXPECT_EQ(c.reads_posted, TakeReads());

    if (c.operation != Active) {
      EXPECT_EQ(0, ec.PortCalls());
      EXPECT_EQ(0x03, dialog.state.fan_control);
    } else if (c.read_back == ReadFails) {
      EXPECT_EQ((Texts{"w2f=80"}), ec.transactions);
      EXPECT_EQ(0x03, dialog.state.fan_control);  // the byte it held before
    } else {
      EXPECT_EQ((Texts{"w2f=80", "r2f"}), ec.transactions);
      EXPECT_EQ(ec.regs[0x2F], dialog.state.fan_control);
    }
  }
}

TEST_F(CommandFanTest, FailedExitLeavesRegulationRunning) {
  dialog.state.fan_control = 0x05;
  ec.regs[0x2F] = 0x05;
  ec.refuse_fan_write = true;
  EXPECT_EQ(0, Command("关闭时", 0x80, 1));
  EXPECT_EQ(0, dialog.fan_locked);

  // Regulation goes on, and a second exit writes again.
  ec.refuse_fan_write = false;
  ec.Forget();
  EXPECT_EQ(1, Command("智能", 0x03, 0));
  EXPECT_EQ(1, Command("关闭时", 0x80, 1));
  EXPECT_EQ((Texts{"w2f=03", "r2f", "w2f=80", "r2f"}), ec.transactions);
  EXPECT_EQ(1, dialog.fan_locked);

  // Once handed back, nothing writes any more.
  ec.Forget();
  EXPECT_EQ(0, Command("Manual", 0x05, 0));
  EXPECT_EQ(0, ec.PortCalls());
  EXPECT_EQ(std::string("Manual: 设置风扇控制到 0x05, 结果: ") + kIgnored, LastLog());
}

TEST_F(CommandFanTest, WrittenButReadBackFailedStaysUnlocked) {
  // The stale byte already equals the level: reported as taken, yet the
  // program is not locked, since nothing was read back.
  dialog.state.fan_control = 0x80;
  ec.regs[0x2F] = 0x80;
  ec.fail_data_read = true;
  EXPECT_EQ(1, Command("关闭时", 0x80, 1));
  EXPECT_EQ(0, dialog.fan_locked);
}

DWORD WINAPI TakeAndEnd(LPVOID lock) {
  static_cast<EcLock*>(lock)->Lock(INFINITE);
  return 0;  // ends holding it, so the next wait finds it abandoned
}

TEST_F(CommandFanTest, NoLockNoTrafficAndNoOk) {
  for (int final_command = 0; final_command < 2; final_command++) {
    SCOPED_TRACE(final_command);
    HANDLE t = CreateThread(NULL, 0, TakeAndEnd, &dialog.ec_lock, 0, NULL);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 5000));
    CloseHandle(t);
    dialog.state.fan_control = 0x00;  // already the level: must fail all the same
    ec.regs[0x2F] = 0x00;
    ec.Forget();

    EXPECT_EQ(0, Command("Manual", 0x00, final_command));
    EXPECT_EQ(0, ec.PortCalls());
    EXPECT_EQ(kAlarmed, ec.sounds);
    EXPECT_EQ(0, dialog.fan_locked);
    EXPECT_EQ(std::string("Manual: 设置风扇控制到 0x00, 结果: ") + kFailed, LastLog());
    EXPECT_EQ(0, TakeReads());  // a failed command waits for the cycle
  }

  // The lock is usable again afterwards.
  ec.Forget();
  EXPECT_EQ(1, Command("关闭时", 0x80, 1));
  EXPECT_EQ((Texts{"w2f=80", "r2f"}), ec.transactions);
}

struct BusHolder {
  HANDLE mutex, got, go;
};

DWORD WINAPI HoldUntilTold(LPVOID p) {
  BusHolder* h = static_cast<BusHolder*>(p);
  WaitForSingleObject(h->mutex, INFINITE);
  SetEvent(h->got);
  WaitForSingleObject(h->go, INFINITE);
  ReleaseMutex(h->mutex);
  return 0;
}

TEST_F(CommandFanTest, ABusAnotherToolHoldsFailsTheCommandWithTheAlarmToldOnce) {
  ASSERT_EQ(0, dialog.shared_bus.Open(NULL, NULL));
  BusHolder h = {dialog.shared_bus.mutex[1], CreateEventA(NULL, TRUE, FALSE, NULL),
                 CreateEventA(NULL, TRUE, FALSE, NULL)};
  HANDLE t = CreateThread(NULL, 0, HoldUntilTold, &h, 0, NULL);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h.got, 5000));
  const std::string busy =
      "Warning: another program held Global\\Access_EC for more than 100 ms; no EC access until "
      "it lets go";
  dialog.state.fan_control = 0x00;  // already the level: must fail all the same
  ec.regs[0x2F] = 0x00;
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    ec.Forget();
    dialog.command_streak = CommandStreak();  // each told in full, as after a streak's end
    EXPECT_EQ(0, Command("Manual", 0x00, 0));
    EXPECT_EQ(0, ec.PortCalls());
    EXPECT_EQ(kAlarmed, ec.sounds);
    EXPECT_EQ(std::string("Manual: 设置风扇控制到 0x00, 结果: ") + kFailed, LastLog());
  }
  Texts log = LogTexts();
  EXPECT_EQ(1, (int)std::count(log.begin(), log.end(), busy));

  SetEvent(h.go);
  WaitForSingleObject(t, 5000);
  CloseHandle(t);
  CloseHandle(h.got);
  CloseHandle(h.go);
  ec.Forget();
  EXPECT_EQ(1, Command("Manual", 0x00, 0));
  EXPECT_EQ((Texts{"w2f=00", "r2f"}), ec.transactions);
  EXPECT_EQ(0, dialog.bus_streak);
}

// Whatever asks it, a byte that is no fan command never reaches register
// 0x2F (its low 8 bits would be 0x00 here): the command fails as refused.
TEST_F(CommandFanTest, LevelBeyondOneByteNeverReachesTheEc) {
  ec.regs[0x2F] = 0x03;
  EXPECT_EQ(0, Command("智能", 0x100, 0));
  EXPECT_EQ(Texts{}, ec.transactions);
  EXPECT_EQ(0x03, ec.regs[0x2F]);
  EXPECT_EQ(kAlarmed, ec.sounds);
  EXPECT_EQ(std::string("智能: 设置风扇控制到 0x100, 结果: ") + kFailed, LastLog());
}

// An ordinary command is announced before its write; a hand-back is not
// kept waiting by any beep: its announcement and its alarm sound once the
// write and the read-back are done (the override's: the evaluation tests).
TEST_F(CommandFanTest, NoBeepComesBeforeAHandBack) {
  const struct {
    const char* text;
    int level;
    bool refused;
    size_t first_sound_at;  // register transactions before the first sound
  } cases[] = {
      {"Manual", 0x02, false, 0},
      {"Manual", 0x02, true, 0},
      {"关闭时", 0x80, false, 2},
      {"关闭时", 0x80, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " refused " << c.refused);
    ec.regs[0x2F] = 0x03;
    ec.refuse_fan_write = c.refused;
    ec.Forget();
    Command(c.text, c.level, 0);
    EXPECT_EQ(c.refused ? kAlarmed : kAnnounce, ec.sounds);
    ASSERT_FALSE(ec.sound_at.empty());
    EXPECT_EQ(c.first_sound_at, ec.sound_at[0]);
  }
}

TEST_F(CommandFanTest, BeepSettingsOfZeroSilenceOnlyTheAnnouncement) {
  const int settings[][2] = {{0, 50}, {440, 0}};
  for (const auto& s : settings) {
    dialog.settings.beep_freq = s[0];
    dialog.settings.beep_duration = s[1];
    ec.refuse_fan_write = false;
    ec.Forget();
    EXPECT_EQ(1, Command("Manual", 0x02, 0));
    EXPECT_EQ(Texts{}, ec.sounds);
    ec.refuse_fan_write = true;
    ec.Forget();
    EXPECT_EQ(0, Command("Manual", 0x04, 0));
    EXPECT_EQ(Texts(kAlarmed.begin() + 1, kAlarmed.end()), ec.sounds);
  }
  dialog.settings.beep_freq = 1000;
  dialog.settings.beep_duration = 20;
  ec.refuse_fan_write = false;
  ec.Forget();
  Command("Manual", 0x06, 0);
  EXPECT_EQ((Texts{"beep 1000/20"}), ec.sounds);
}

// Before any verified reading there is no status line to log: a command
// then (a hand-back after readings that never verified, every cycle) would
// otherwise log an empty line each time.
TEST_F(CommandFanTest, ACommandBeforeAnyReadingLogsNoEmptyStatusLine) {
  ec.regs[0x2F] = 0x00;
  Command("模式切换", 0x80, 0);
  std::string view = Text(IDC_LOG);
  EXPECT_EQ(0u, view.find("["));
  EXPECT_EQ(std::string::npos, view.find("\r\n\r\n"));
  EXPECT_EQ((Texts{"模式切换: 设置风扇控制到 0x80, 结果: OK"}), LogTexts());
}

}  // namespace
