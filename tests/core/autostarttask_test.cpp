// The autostart task's XML and what the program demands of the task the
// scheduler keeps: the task it composes reads back as itself, and each way a
// kept task can differ is named.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "core/autostarttask.h"

namespace {

const char kSid[] = "S-1-5-21-1004336348-1177238915-682003330-1001";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Task(const char* command, const char* folder) {
  static char xml[AUTOSTART_XML_SIZE];
  EXPECT_LT(0, ComposeTaskXml(xml, sizeof xml, command, folder, kSid));
  return xml;
}

TEST(AutostartTask, ReadsBackAsTheTaskItMadeWhateverThePathHolds) {
  struct {
    const char* command;
    const char* folder;
  } const cases[] = {
      {"C:\\Program Files\\Quorvel\\quorvel.exe", "C:\\Program Files\\Quorvel"},
      {"C:\\quorvel.exe", "C:\\"},
      // XML's own characters, and UTF-8 of a Chinese folder name.
      {"D:\\R&D <\"fan's\">\\quorvel.exe", "D:\\R&D <\"fan's\">"},
      {"C:\\\xE9\xA3\x8E\xE6\x89\x87\\quorvel.exe", "C:\\\xE9\xA3\x8E\xE6\x89\x87"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    std::string xml = Task(k.command, k.folder);
    EXPECT_EQ(std::string::npos, xml.find("R&D")) << "an ampersand left bare";
    TaskFacts facts;
    TaskFactsFromXml(xml.c_str(), facts);
    EXPECT_STREQ(k.command, facts.command);
    EXPECT_STREQ(k.folder, facts.folder);
    EXPECT_STREQ(kSid, facts.trigger_user);
    EXPECT_EQ(1, facts.triggers);
    EXPECT_EQ(1, facts.actions);
    EXPECT_STREQ("PT0S", facts.time_limit);
    char why[AUTOSTART_TEXT_SIZE];
    EXPECT_EQ(1, CheckTaskFacts(facts, k.command, k.folder, why, sizeof why)) << why;
    EXPECT_STREQ("", why);
  }
}

TEST(AutostartTask, NamesTheFirstThingTheKeptTaskLacks) {
  const char* command = "C:\\Q\\quorvel.exe";
  const char* folder = "C:\\Q";
  const std::string made = Task(command, folder);
  // What Wine 8's scheduler keeps of it: triggers, principal and the
  // action's paths are lost on the way.
  const std::string wine_kept =
      "\xEF\xBB\xBF<!-- Task definition created by Wine -->\n"
      "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
      "  <Triggers/>\n  <Principals>\n    <Principal>\n    </Principal>\n  </Principals>\n"
      "  <Settings>\n    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
      "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
      "    <Enabled>true</Enabled>\n    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
      "  </Settings>\n  <Actions>\n    <Exec/>\n  </Actions>\n</Task>\n";
  struct {
    const char* what;
    std::string xml;
    const char* why;  // code page 936
  } const cases[] = {
      {"as made", made, ""},
      {"Wine's", wine_kept, "任务有 0 个触发器, 不是一个登录时的触发器"},
      {"disabled", Replace(made, "<Priority>", "<Enabled>false</Enabled><Priority>"), "任务未启用"},
      {"a second trigger",
       Replace(made, "</LogonTrigger>",
               "</LogonTrigger><BootTrigger><Enabled>true</Enabled></BootTrigger>"),
       "任务有 2 个触发器, 不是一个登录时的触发器"},
      {"a boot trigger",
       Replace(Replace(made, "<LogonTrigger>", "<BootTrigger>"), "</LogonTrigger>",
               "</BootTrigger>"),
       "任务有 1 个触发器, 不是一个登录时的触发器"},
      {"the trigger off",
       Replace(made, "<Enabled>true</Enabled><UserId>", "<Enabled>false</Enabled><UserId>"),
       "任务有 1 个触发器, 不是一个登录时的触发器"},
      {"any user's logon",
       Replace(made, std::string("<UserId>") + kSid + "</UserId></Logon", "</Logon"),
       "登录触发器没有指定用户"},
      {"least privilege", Replace(made, "HighestAvailable", "LeastPrivilege"),
       "任务不以最高权限运行"},
      {"run level left out", Replace(made, "<RunLevel>HighestAvailable</RunLevel>", ""),
       "任务不以最高权限运行"},
      {"with a password", Replace(made, "InteractiveToken", "Password"),
       "任务不在用户的桌面上运行"},
      {"another program", Replace(made, "C:\\Q\\quorvel.exe", "C:\\Old\\quorvel.exe"),
       "任务启动的是另一个程序: C:\\Old\\quorvel.exe"},
      {"another folder", Replace(made, "<WorkingDirectory>C:\\Q<", "<WorkingDirectory><"),
       "任务的起始位置是 \"\", 不是程序文件夹"},
      {"the default limit", Replace(made, "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>", ""),
       "任务有时间限制 PT72H"},
      {"stopped on batteries",
       Replace(made, "<StopIfGoingOnBatteries>false", "<StopIfGoingOnBatteries>true"),
       "任务在使用电池时不启动或被停止"},
      {"batteries by default",
       Replace(made, "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>", ""),
       "任务在使用电池时不启动或被停止"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TaskFacts facts;
    TaskFactsFromXml(k.xml.c_str(), facts);
    char why[AUTOSTART_TEXT_SIZE];
    EXPECT_EQ(k.why[0] == '\0', CheckTaskFacts(facts, command, folder, why, sizeof why));
    EXPECT_STREQ(k.why, why);
  }
  // Paths compare as Windows compares them: without regard to case.
  TaskFacts facts;
  TaskFactsFromXml(made.c_str(), facts);
  char why[AUTOSTART_TEXT_SIZE];
  EXPECT_EQ(1, CheckTaskFacts(facts, "c:\\q\\QUORVEL.EXE", "c:\\q", why, sizeof why)) << why;
}

TEST(AutostartTask, RefusesWhatDoesNotFitWhole) {
  char xml[AUTOSTART_XML_SIZE];
  int length = ComposeTaskXml(xml, sizeof xml, "C:\\Q\\quorvel.exe", "C:\\Q", kSid);
  ASSERT_LT(0, length);
  EXPECT_EQ(length, ComposeTaskXml(xml, length + 1, "C:\\Q\\quorvel.exe", "C:\\Q", kSid));
  EXPECT_EQ(0, ComposeTaskXml(xml, length, "C:\\Q\\quorvel.exe", "C:\\Q", kSid));
  EXPECT_STREQ("", xml);
  char value[8];
  EXPECT_EQ(0, ComposeRunValue(value, sizeof value, "C:\\Q\\quorvel.exe"));
  char run[64];
  EXPECT_EQ(18, ComposeRunValue(run, sizeof run, "C:\\Q\\quorvel.exe"));
  EXPECT_STREQ("\"C:\\Q\\quorvel.exe\"", run);
}

}  // namespace
