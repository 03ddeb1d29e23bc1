#include "core/autostart.h"

#include <sddl.h>
#include <stdio.h>
#include <string.h>

#include "core/autostarttask.h"
#include "text/boundedtext.h"
#include "text/format.h"

namespace {

const wchar_t kTaskName[] = L"\\" AUTOSTART_NAME_W;
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunKeyText[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

int RealUsesTask() { return LOBYTE(LOWORD(GetVersion())) >= 6; }

// The program and its folder, UTF-16 and UTF-8, and the folder in the
// program's code page for the log.
struct ProgramPath {
  wchar_t command_w[MAX_PATH];
  wchar_t folder_w[MAX_PATH];
  wchar_t quoted_w[MAX_PATH + 2];  // the Run key's value
  char command[AUTOSTART_PATH_SIZE];
  char folder[AUTOSTART_PATH_SIZE];
  char folder_ansi[AUTOSTART_PATH_SIZE];
  char command_ansi[AUTOSTART_PATH_SIZE];
};

int FindProgram(ProgramPath& p) {
  DWORD n = GetModuleFileNameW(NULL, p.command_w, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 0;
  memcpy(p.folder_w, p.command_w, sizeof p.folder_w);
  p.quoted_w[0] = L'"';
  memcpy(p.quoted_w + 1, p.command_w, n * sizeof(wchar_t));
  p.quoted_w[n + 1] = L'"';
  p.quoted_w[n + 2] = L'\0';
  wchar_t* slash = wcsrchr(p.folder_w, L'\\');
  if (!slash) return 0;
  // A drive's root keeps its backslash: "C:" alone is that drive's current folder.
  slash[slash == p.folder_w + 2 ? 1 : 0] = L'\0';
  struct {
    const wchar_t* from;
    char* to;
    UINT page;
  } const texts[] = {{p.command_w, p.command, CP_UTF8},
                     {p.folder_w, p.folder, CP_UTF8},
                     {p.folder_w, p.folder_ansi, CP_ACP},
                     {p.command_w, p.command_ansi, CP_ACP}};
  for (const auto& t : texts)
    if (!WideCharToMultiByte(t.page, 0, t.from, -1, t.to, AUTOSTART_PATH_SIZE, NULL, NULL))
      return 0;
  return 1;
}

// "步骤失败 (错误 0x...: the system's text)", the text without its line break.
void AppendFailure(char* text, int size, const char* step, DWORD error) {
  char system_text[256] = "";
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0,
                      system_text, sizeof system_text, NULL))
    system_text[0] = '\0';
  system_text[sizeof system_text - 1] = '\0';
  for (char* end = system_text + strlen(system_text);
       end > system_text && (end[-1] == '\r' || end[-1] == '\n' || end[-1] == ' ');)
    *--end = '\0';
  AppendFormat(text, size, "%s失败 (错误 0x%08lX%s%s)", step, (unsigned long)error,
               system_text[0] ? ": " : "", system_text);
}

template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = NULL;
}

// The user's SID as text, the task's user: a name can be renamed.
int CurrentUserSid(char* sid, int size, DWORD* error) {
  HANDLE token = NULL;
  BYTE buffer[256];
  DWORD length = 0;
  char* text = NULL;
  int ok = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
           GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length) &&
           ConvertSidToStringSidA(((TOKEN_USER*)buffer)->User.Sid, &text);
  *error = ok ? 0 : GetLastError();
  if (token) CloseHandle(token);
  if (ok) ok = FormatText(sid, (size_t)size, "%s", text) < size;
  if (text) LocalFree(text);
  return ok;
}

// The Task Scheduler's root folder, for one call of SetAutostart or
// AutostartIsOn.
struct Scheduler {
  int com = 0;
  ITaskService* service = NULL;
  ITaskFolder* root = NULL;
  const char* failed_step = NULL;
  HRESULT result = S_OK;

  int Open() {
    result = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    // Another apartment on this thread still lets us call.
    com = SUCCEEDED(result);
    if (FAILED(result) && result != RPC_E_CHANGED_MODE) return Fail("COM 初始化");
    VARIANT empty;
    memset(&empty, 0, sizeof empty);  // VT_EMPTY: this computer, the caller's account
    result = CoCreateInstance(CLSID_TaskScheduler, NULL, CLSCTX_INPROC_SERVER, IID_ITaskService,
                              (void**)&service);
    if (FAILED(result)) return Fail("打开任务计划程序");
    result = service->Connect(empty, empty, empty, empty);
    if (FAILED(result)) return Fail("连接任务计划程序");
    BSTR slash = SysAllocString(L"\\");
    result = service->GetFolder(slash, &root);
    SysFreeString(slash);
    if (FAILED(result)) return Fail("打开任务计划程序的根文件夹");
    return 1;
  }
  int Fail(const char* step) {
    failed_step = step;
    return 0;
  }
  ~Scheduler() {
    Release(root);
    Release(service);
    if (com) CoUninitialize();
  }
};

// What the scheduler keeps under the name, from the task's XML as it gives
// it back (Wine 8 reads neither triggers, actions nor run levels into its
// object model, and Windows gives the XML too); 0 when there is no such task
// or it cannot be read (`result` says which).
int ReadTask(Scheduler& s, TaskFacts& facts) {
  memset(&facts, 0, sizeof facts);
  BSTR name = SysAllocString(kTaskName), xml_w = NULL;
  HRESULT r = autostart_read_task_xml(s.root, name, &xml_w);
  SysFreeString(name);
  static char xml[AUTOSTART_KEPT_XML_SIZE];
  xml[0] = '\0';
  if (SUCCEEDED(r) && xml_w &&
      !WideCharToMultiByte(CP_UTF8, 0, xml_w, -1, xml, sizeof xml, NULL, NULL))
    r = HRESULT_FROM_WIN32(GetLastError());
  SysFreeString(xml_w);
  if (SUCCEEDED(r)) TaskFactsFromXml(xml, facts);
  s.result = r;
  return SUCCEEDED(r);
}

int NoTask(HRESULT r) {
  return r == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
         r == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

int TaskOn(Scheduler& s, const ProgramPath& p, char* text, int size) {
  char sid[184];
  DWORD error = 0;
  if (!CurrentUserSid(sid, sizeof sid, &error)) {
    AppendFailure(text, size, "确定当前用户", error);
    return 0;
  }
  static char xml[AUTOSTART_XML_SIZE];
  static wchar_t xml_w[AUTOSTART_XML_SIZE];
  if (!ComposeTaskXml(xml, sizeof xml, p.command, p.folder, sid) ||
      !MultiByteToWideChar(CP_UTF8, 0, xml, -1, xml_w, AUTOSTART_XML_SIZE)) {
    AppendText(text, size, "程序路径太长, 任务未建立");
    return 0;
  }
  BSTR name = SysAllocString(kTaskName), body = SysAllocString(xml_w);
  IRegisteredTask* made = NULL;
  HRESULT r = autostart_register_task(s.root, name, body, &made);
  SysFreeString(name);
  SysFreeString(body);
  Release(made);
  if (FAILED(r)) {
    AppendFailure(text, size, "建立任务计划程序的任务", (DWORD)r);
    return 0;
  }
  TaskFacts facts;
  if (!ReadTask(s, facts)) {
    AppendFailure(text, size, "读回刚建立的任务", (DWORD)s.result);
    return 0;
  }
  char why[AUTOSTART_TEXT_SIZE];
  if (!CheckTaskFacts(facts, p.command, p.folder, why, sizeof why)) {
    // A task that would start the program without its rights brings a UAC
    // prompt at every logon: better none.
    BSTR doomed = SysAllocString(kTaskName);
    HRESULT deleted = s.root->DeleteTask(doomed, 0);
    SysFreeString(doomed);
    AppendFormat(text, size, "读回的任务与所建的不符: %s; %s", why,
                 SUCCEEDED(deleted) ? "任务已删除" : "任务未能删除");
    return 0;
  }
  AppendFormat(text, size,
               "已开启: 任务计划程序的任务 \\" AUTOSTART_NAME
               " (当前用户登录时, 最高权限, 起始于 %s, 无时间限制)",
               p.folder_ansi);
  return 1;
}

int TaskOff(Scheduler& s, char* text, int size) {
  BSTR name = SysAllocString(kTaskName);
  HRESULT r = s.root->DeleteTask(name, 0);
  SysFreeString(name);
  if (NoTask(r)) {
    AppendText(text, size, "已关闭: 没有任务 \\" AUTOSTART_NAME);
    return 1;
  }
  if (FAILED(r)) {
    AppendFailure(text, size, "删除任务 \\" AUTOSTART_NAME " ", (DWORD)r);
    return 0;
  }
  AppendText(text, size, "已关闭: 任务 \\" AUTOSTART_NAME " 已删除");
  return 1;
}

// 1 when the Run key's value is this program, in quotes.
int RunValueIs(HKEY key, const wchar_t* want) {
  wchar_t got[MAX_PATH + 3];
  DWORD type = 0, bytes = sizeof got - sizeof got[0];
  memset(got, 0, sizeof got);
  return RegQueryValueExW(key, AUTOSTART_NAME_W, NULL, &type, (BYTE*)got, &bytes) ==
             ERROR_SUCCESS &&
         type == REG_SZ && wcscmp(got, want) == 0;
}

int RunKeyOn(const ProgramPath& p, char* text, int size) {
  HKEY key = NULL;
  LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, NULL, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                           NULL, &key, NULL);
  if (r != ERROR_SUCCESS) {
    AppendFailure(text, size, "打开注册表 Run 键", (DWORD)r);
    return 0;
  }
  r = RegSetValueExW(key, AUTOSTART_NAME_W, 0, REG_SZ, (const BYTE*)p.quoted_w,
                     (DWORD)((wcslen(p.quoted_w) + 1) * sizeof(wchar_t)));
  int same = r == ERROR_SUCCESS && RunValueIs(key, p.quoted_w);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) {
    AppendFailure(text, size, "写入注册表 Run 键", (DWORD)r);
    return 0;
  }
  if (!same) {
    AppendText(text, size, "读回的 Run 键的值与所写的不符");
    return 0;
  }
  char value[AUTOSTART_PATH_SIZE + 2];
  ComposeRunValue(value, sizeof value, p.command_ansi);
  AppendFormat(text, size, "已开启: %s 的 " AUTOSTART_NAME " = %s", kRunKeyText, value);
  return 1;
}

int RunKeyOff(char* text, int size) {
  HKEY key = NULL;
  LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
  if (r == ERROR_SUCCESS) {
    r = RegDeleteValueW(key, AUTOSTART_NAME_W);
    RegCloseKey(key);
  }
  if (r == ERROR_FILE_NOT_FOUND) {
    AppendFormat(text, size, "已关闭: %s 中没有 " AUTOSTART_NAME, kRunKeyText);
    return 1;
  }
  if (r != ERROR_SUCCESS) {
    AppendFailure(text, size, "删除注册表 Run 键的值", (DWORD)r);
    return 0;
  }
  AppendFormat(text, size, "已关闭: %s 的 " AUTOSTART_NAME " 已删除", kRunKeyText);
  return 1;
}

}  // namespace

HRESULT RealRegisterTask(ITaskFolder* folder, BSTR name, BSTR xml, IRegisteredTask** task) {
  VARIANT empty;
  memset(&empty, 0, sizeof empty);  // VT_EMPTY: the task's own user, no password
  return folder->RegisterTask(name, xml, TASK_CREATE_OR_UPDATE, empty, empty,
                              TASK_LOGON_INTERACTIVE_TOKEN, empty, task);
}

HRESULT RealReadTaskXml(ITaskFolder* folder, BSTR name, BSTR* xml) {
  IRegisteredTask* task = NULL;
  *xml = NULL;
  HRESULT r = folder->GetTask(name, &task);
  if (SUCCEEDED(r)) r = task->get_Xml(xml);
  Release(task);
  return r;
}

RegisterTaskFn autostart_register_task = RealRegisterTask;
ReadTaskXmlFn autostart_read_task_xml = RealReadTaskXml;
int (*autostart_uses_task)() = RealUsesTask;

int AutostartIsOn() {
  ProgramPath p;
  if (!FindProgram(p)) return 0;
  if (!autostart_uses_task()) {
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
      return 0;
    int on = RunValueIs(key, p.quoted_w);
    RegCloseKey(key);
    return on;
  }
  Scheduler s;
  TaskFacts facts;
  char why[AUTOSTART_TEXT_SIZE];
  return s.Open() && ReadTask(s, facts) &&
         CheckTaskFacts(facts, p.command, p.folder, why, sizeof why);
}

int SetAutostart(int on, char* text, int size) {
  char body[AUTOSTART_TEXT_SIZE] = "";
  ProgramPath p;
  int ok = 0;
  if (!FindProgram(p)) {
    AppendText(body, sizeof body, "找不到程序自己的路径");
  } else if (!autostart_uses_task()) {
    ok = on ? RunKeyOn(p, body, sizeof body) : RunKeyOff(body, sizeof body);
  } else {
    Scheduler s;
    if (!s.Open())
      AppendFailure(body, sizeof body, s.failed_step, (DWORD)s.result);
    else
      ok = on ? TaskOn(s, p, body, sizeof body) : TaskOff(s, body, sizeof body);
  }
  text[0] = '\0';
  AppendText(text, size, "随 Windows 启动: ");
  if (!ok) AppendText(text, size, on ? "无法开启: " : "无法关闭: ");
  AppendText(text, size, body);
  return ok;
}
