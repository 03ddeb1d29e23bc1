// Starting with Windows, against Wine's own Task Scheduler and registry.
// Wine 8's scheduler takes the task but keeps only its settings (no trigger,
// no principal, no program), and gives back XML written anew from that: the
// check-back finds it. The task as Windows keeps it comes from stand-ins for
// the call that makes it and the one that reads it back; the make also puts
// a file where Wine's scheduler keeps its tasks, so that connecting and
// deleting stay the scheduler's own.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "core/autostart.h"
#include "core/autostarttask.h"

namespace {

std::wstring TaskFile() {
  wchar_t dir[MAX_PATH];
  GetSystemDirectoryW(dir, MAX_PATH);
  return std::wstring(dir) + L"\\Tasks\\" AUTOSTART_NAME_W;
}

bool TaskFileExists() { return GetFileAttributesW(TaskFile().c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring kept;

// As Windows keeps a task: the XML as given, in UTF-16 with its mark.
HRESULT KeepAsGiven(ITaskFolder*, BSTR, BSTR xml, IRegisteredTask** task) {
  *task = NULL;
  HANDLE file = CreateFileW(TaskFile().c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
  DWORD written = 0;
  WriteFile(file, "\xFF\xFE", 2, &written, NULL);
  WriteFile(file, xml, (DWORD)(wcslen(xml) * sizeof(wchar_t)), &written, NULL);
  CloseHandle(file);
  kept = xml;
  return S_OK;
}

// What Windows gives back: the XML kept, while the scheduler has the task.
HRESULT ReadKept(ITaskFolder*, BSTR, BSTR* xml) {
  *xml = NULL;
  if (!TaskFileExists()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  *xml = SysAllocString(kept.c_str());
  return S_OK;
}

HRESULT Refuse(ITaskFolder*, BSTR, BSTR, IRegisteredTask** task) {
  *task = NULL;
  return E_ACCESSDENIED;
}

int Xp() { return 0; }

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, sizeof path);
  *strrchr(path, '\\') = '\0';
  return path;
}

std::string Program() {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, sizeof path);
  return path;
}

const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string RunValue() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return "(none)";
  char value[MAX_PATH + 8] = "";
  DWORD size = sizeof value - 1, type = 0;
  LONG r = RegQueryValueExA(key, AUTOSTART_NAME, NULL, &type, (BYTE*)value, &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS && type == REG_SZ ? value : "(none)";
}

void SetRunValue(const char* value) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_CURRENT_USER, kRun, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL));
  RegSetValueExA(key, AUTOSTART_NAME, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
  RegCloseKey(key);
}

class Autostart : public ::testing::Test {
 protected:
  void TearDown() override {
    char text[AUTOSTART_TEXT_SIZE];
    SetAutostart(0, text, sizeof text);
    autostart_register_task = RealRegisterTask;
    autostart_read_task_xml = RealReadTaskXml;
    autostart_uses_task = saved_uses_task;
    SetAutostart(0, text, sizeof text);
  }
  int (*saved_uses_task)() = autostart_uses_task;
  char text[AUTOSTART_TEXT_SIZE];
};

TEST_F(Autostart, WineKeepsTooLittleOfTheTaskAndTheCheckBackSaysSo) {
  ASSERT_EQ(1, autostart_uses_task()) << "Wine reports Windows 7";
  EXPECT_EQ(0, SetAutostart(1, text, sizeof text));
  EXPECT_STREQ(
      "随 Windows 启动: 无法开启: 读回的任务与所建的不符: 任务有 0 个触发器, "
      "不是一个登录时的触发器; "
      "任务已删除",
      text);
  EXPECT_FALSE(TaskFileExists()) << "a task that would start the program without its rights";
  EXPECT_EQ(0, AutostartIsOn());
}

TEST_F(Autostart, TheTaskKeptAsGivenIsOnUntilItIsDeleted) {
  autostart_register_task = KeepAsGiven;
  autostart_read_task_xml = ReadKept;
  EXPECT_EQ(0, AutostartIsOn());
  EXPECT_EQ(1, SetAutostart(1, text, sizeof text)) << text;
  EXPECT_EQ(
      "随 Windows 启动: 已开启: 任务计划程序的任务 \\Quorvel (当前用户登录时, 最高权限, 起始于 " +
          ProgramFolder() + ", 无时间限制)",
      std::string(text));
  EXPECT_TRUE(TaskFileExists());
  EXPECT_EQ(1, AutostartIsOn());
  // Made again, it replaces the one there.
  EXPECT_EQ(1, SetAutostart(1, text, sizeof text)) << text;
  EXPECT_EQ(1, SetAutostart(0, text, sizeof text)) << text;
  EXPECT_STREQ("随 Windows 启动: 已关闭: 任务 \\Quorvel 已删除", text);
  EXPECT_FALSE(TaskFileExists());
  EXPECT_EQ(0, AutostartIsOn());
  EXPECT_EQ(1, SetAutostart(0, text, sizeof text)) << text;
  EXPECT_STREQ("随 Windows 启动: 已关闭: 没有任务 \\Quorvel", text);
}

TEST_F(Autostart, ARefusedTaskSaysWhichStepAndWhy) {
  autostart_register_task = Refuse;
  autostart_read_task_xml = ReadKept;
  EXPECT_EQ(0, SetAutostart(1, text, sizeof text));
  char system_text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                 (DWORD)E_ACCESSDENIED, 0, system_text, sizeof system_text, NULL);
  std::string reason = system_text;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  ASSERT_FALSE(reason.empty());
  EXPECT_EQ(
      "随 Windows 启动: 无法开启: 建立任务计划程序的任务失败 (错误 0x80070005: " + reason + ")",
      std::string(text));
  EXPECT_EQ(0, AutostartIsOn());
}

TEST_F(Autostart, OnWindowsXpTheRunKeyHoldsTheQuotedProgram) {
  autostart_uses_task = Xp;
  EXPECT_EQ(0, AutostartIsOn());
  EXPECT_EQ(1, SetAutostart(1, text, sizeof text)) << text;
  const std::string value = "\"" + Program() + "\"";
  EXPECT_EQ(
      "随 Windows 启动: 已开启: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run 的 "
      "Quorvel = " +
          value,
      std::string(text));
  EXPECT_EQ(value, RunValue());
  EXPECT_EQ(1, AutostartIsOn());
  EXPECT_FALSE(TaskFileExists());
  // Another program under the name is not this one's autostart.
  SetRunValue("\"C:\\Old\\quorvel.exe\"");
  EXPECT_EQ(0, AutostartIsOn());
  EXPECT_EQ(1, SetAutostart(0, text, sizeof text)) << text;
  EXPECT_STREQ(
      "随 Windows 启动: 已关闭: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run 的 Quorvel "
      "已删除",
      text);
  EXPECT_EQ("(none)", RunValue());
  EXPECT_EQ(1, SetAutostart(0, text, sizeof text)) << text;
  EXPECT_STREQ(
      "随 Windows 启动: 已关闭: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run 中没有 "
      "Quorvel",
      text);
}

}  // namespace
