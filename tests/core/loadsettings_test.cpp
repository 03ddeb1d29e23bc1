#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maindialog.h"
#include "res/resource.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/logread.h"
#include "tests/support/scratch.h"

namespace {

class LoadSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog.window = CreateRealDialog();
    ASSERT_NE(nullptr, dialog.window);
  }
  // The logged texts, timestamps taken off; the view shows the same.
  std::vector<std::string> Logged() {
    std::string file = ReadWholeFile("quorvel.log");
    dialog.ShowQueuedLog();
    EXPECT_EQ(file, ControlText(dialog.window, IDC_LOG));
    return LoggedTexts(file);
  }

  ScratchDir scratch{"settings"};
  MainDialog dialog;
};

TEST_F(LoadSettings, AFileSetsTheDialogsFieldsAndIsEchoed) {
  ASSERT_TRUE(WriteWholeFile(
      "quorvel.ini",
      "# example\r\nactive=1\r\ncycle=3\r\nlevel=50 0\r\nlevel=60 3\r\nlevel=70 128\r\n"
      "fanbeep=0 0\r\niconlevels=55 65 75\r\nMinimizeToSysTray=1\r\nMinimizeOnClose=1\r\n"
      "StartMinimized=1\r\nMaxReadErrors=4\r\nIgnoreSensors=BAT, PCI\r\n"
      "CriticalTemp=90\r\nCriticalHysteresis=0\r\nShareEcMutex=0\r\n"));
  dialog.LoadSettings("quorvel.ini");

  EXPECT_EQ(1, dialog.settings.active);
  EXPECT_EQ(3, dialog.settings.cycle);
  EXPECT_EQ(0, dialog.settings.beep_freq);
  EXPECT_EQ(0, dialog.settings.beep_duration);
  EXPECT_EQ(75, dialog.settings.icon_levels[2]);
  EXPECT_EQ(1, dialog.settings.minimize_to_tray);
  EXPECT_EQ(1, dialog.settings.minimize_on_close);
  EXPECT_EQ(1, dialog.settings.start_minimized);
  EXPECT_EQ(4, dialog.settings.max_read_errors);
  EXPECT_STREQ("BAT,PCI", dialog.settings.ignore_sensors);
  EXPECT_EQ(90, dialog.settings.critical_temp);
  EXPECT_EQ(10, dialog.settings.critical_hysteresis);
  EXPECT_EQ(0, dialog.settings.share_ec_mutex);
  const LevelStep expected[] = {{50, 0}, {60, 3}, {70, 128}, {-1, 128}};
  EXPECT_EQ(0, memcmp(expected, dialog.settings.level_table, sizeof expected));

  std::vector<std::string> echo = {
      "当前配置:",
      "  激活= 1, 周期= 3, 风扇滴声= 0 0, 最大读取错误= 4",
      "  图标等级= 55 65 75, 忽略感应器= BAT,PCI",
      "  等级= 50℃ -> 0,  60℃ -> 3,  70℃ -> 0x80",
      "  临界温度= 90, 临界回差= 10",
      "  CriticalHysteresis=0 无效 (1..60), 用默认值 10",
      "  共享EC互斥= 0 (关闭)",
      "  端口驱动= auto",
      "",
  };
  EXPECT_EQ(echo, Logged());
}

TEST_F(LoadSettings, AMissingFileKeepsTheDefaultsAndEchoesThem) {
  dialog.LoadSettings("quorvel.ini");
  MainDialog fresh;
  EXPECT_EQ(0, memcmp(fresh.settings.level_table, dialog.settings.level_table,
                      sizeof fresh.settings.level_table));
  EXPECT_EQ(fresh.settings.active, dialog.settings.active);
  EXPECT_EQ(fresh.settings.cycle, dialog.settings.cycle);
  EXPECT_STREQ("", dialog.settings.ignore_sensors);
  EXPECT_EQ(85, dialog.settings.critical_temp);
  EXPECT_EQ(10, dialog.settings.critical_hysteresis);
  EXPECT_EQ(1, dialog.settings.share_ec_mutex);
  std::vector<std::string> echo = {
      "当前配置:",
      "  激活= 0, 周期= 5, 风扇滴声= 440 50, 最大读取错误= 10",
      "  图标等级= 50 55 60, 忽略感应器= ",
      "  等级= 50℃ -> 0,  55℃ -> 3,  60℃ -> 5,  65℃ -> 7,  70℃ -> 0x80",
      "  临界温度= 85, 临界回差= 10",
      "  共享EC互斥= 1",
      "  端口驱动= auto",
      "",
      "  未找到 quorvel.ini, 使用默认配置",
      "",
  };
  EXPECT_EQ(echo, Logged());
}

// After the echo, unchanged, one line for each line of the file not used as
// written, by its number; the lines used say nothing.
TEST_F(LoadSettings, EachLineNotUsedIsLoggedWithItsNumberAfterTheEcho) {
  ASSERT_TRUE(WriteWholeFile("quorvel.ini",
                             "# typos\r\nactive = 2\r\nMinimizeToSysTray=yes\r\ncycle=0.5\r\n"
                             "\r\nfanbeep=0 0\r\n  level=50 0\r\nlevel=70 0x80\r\nmode=smart\r\n"));
  dialog.LoadSettings("quorvel.ini");
  std::vector<std::string> logged = Logged();
  ASSERT_EQ(15u, logged.size());
  EXPECT_EQ("当前配置:", logged[0]);
  EXPECT_EQ("  激活= 0, 周期= 0, 风扇滴声= 0 0, 最大读取错误= 10", logged[1]);
  EXPECT_EQ("  共享EC互斥= 1", logged[5]);
  EXPECT_EQ("  端口驱动= auto", logged[6]);
  EXPECT_EQ("", logged[7]);
  std::vector<std::string> notes(logged.begin() + 8, logged.end());
  std::vector<std::string> expected = {
      "  quorvel.ini 第 2 行: \"=\" 前有空格, 未使用: active = 2",
      "  quorvel.ini 第 3 行: 值不是整数, 读作 0: MinimizeToSysTray=yes",
      "  quorvel.ini 第 4 行: 第 1 个数字后是 \".\", 不是空格, 读作 周期= 0, 按 1 处理: "
      "cycle=0.5",
      "  quorvel.ini 第 7 行: 键前有空格, 未使用:   level=50 0",
      "  quorvel.ini 第 8 行: 第 2 个数字后是 \"x\", 不是空格, 读作 第 1 步 70℃ -> 0: "
      "level=70 0x80",
      "  quorvel.ini 第 9 行: 未知的键, 未使用: mode=smart",
      "",
  };
  EXPECT_EQ(expected, notes);
}

// A file saved by Notepad as UTF-8 is read from its first key on; an ignored
// label that no sensor has is said, after the lines' own notes.
TEST_F(LoadSettings, AByteOrderMarkIsSkippedAndUnknownLabelsAreSaid) {
  ASSERT_TRUE(WriteWholeFile("quorvel.ini",
                             "\xEF\xBB\xBF"
                             "active=2\r\nIgnoreSensors=cpu, BAT, GPUX\r\n"
                             "MaxReadErrors=-1\r\n"));
  dialog.LoadSettings("quorvel.ini");
  EXPECT_EQ(2, dialog.settings.active);
  EXPECT_EQ(-1, dialog.settings.max_read_errors);
  std::vector<std::string> logged = Logged();
  ASSERT_EQ(13u, logged.size());
  EXPECT_EQ("  激活= 2, 周期= 5, 风扇滴声= 440 50, 最大读取错误= -1", logged[1]);
  std::vector<std::string> notes(logged.begin() + 8, logged.end());
  std::vector<std::string> expected = {
      "  quorvel.ini 第 1 行: UTF-8 字节顺序标记, 已跳过",
      "  quorvel.ini 第 3 行: 值小于 0, 按 0 处理: MaxReadErrors=-1",
      "  quorvel.ini 第 2 行: 忽略感应器中的 \"cpu\" 不匹配任何感应器 (标签区分大小写: 应写作 "
      "\"CPU\")",
      "  quorvel.ini 第 2 行: 忽略感应器中的 \"GPUX\" 不匹配任何感应器 (标签区分大小写)",
      "",
  };
  EXPECT_EQ(expected, notes);
}

TEST_F(LoadSettings, AFileThatCannotBeOpenedIsSaid) {
  ASSERT_TRUE(CreateDirectoryA("quorvel.ini", NULL));
  dialog.LoadSettings("quorvel.ini");
  std::vector<std::string> logged = Logged();
  ASSERT_EQ(10u, logged.size());
  EXPECT_EQ("  无法打开 quorvel.ini, 使用默认配置", logged[8]);
}

}  // namespace
