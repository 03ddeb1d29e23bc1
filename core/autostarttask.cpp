#include "core/autostarttask.h"

#include <stdio.h>
#include <string.h>

#include "text/boundedtext.h"
#include "text/format.h"

namespace {

// Appends `text` with the five characters XML reserves replaced; clears
// `*fits` when the rest does not fit.
void AppendEscaped(char* xml, int size, const char* text, int* fits) {
  for (const char* p = text; *p && *fits; ++p) {
    char one[2] = {*p, '\0'};
    const char* piece = one;
    switch (*p) {
      case '&':
        piece = "&amp;";
        break;
      case '<':
        piece = "&lt;";
        break;
      case '>':
        piece = "&gt;";
        break;
      case '"':
        piece = "&quot;";
        break;
      case '\'':
        piece = "&apos;";
        break;
    }
    // Byte by byte: UTF-8 is not code page 936, whose pairs AppendText keeps.
    size_t length = strlen(xml), n = strlen(piece);
    if (length + n + 1 > (size_t)size)
      *fits = 0;
    else
      memcpy(xml + length, piece, n + 1);
  }
}

void AppendRaw(char* xml, int size, const char* text, int* fits) {
  size_t length = strlen(xml), n = strlen(text);
  if (length + n + 1 > (size_t)size)
    *fits = 0;
  else if (*fits)
    memcpy(xml + length, text, n + 1);
}

int SamePath(const char* a, const char* b) {
  return strlen(a) == strlen(b) && AsciiEqualNoCase(a, b, strlen(a) + 1);
}

// One element's content: [from, to) of the text between "<name>" (or
// "<name ...>") and "</name>", found in [begin, end); an empty element
// ("<name/>") has an empty content. 0 when there is none.
int FindElement(const char* begin, const char* end, const char* name, const char** from,
                const char** to) {
  size_t n = strlen(name);
  for (const char* p = begin; p && p < end;
       p = (const char*)memchr(p + 1, '<', (size_t)(end - p - 1))) {
    if (*p != '<' || (size_t)(end - p) < n + 2 || strncmp(p + 1, name, n) != 0) continue;
    char after = p[1 + n];
    if (after != '>' && after != ' ' && after != '/' && after != '\t' && after != '\r' &&
        after != '\n')
      continue;
    const char* close = (const char*)memchr(p, '>', (size_t)(end - p));
    if (!close) return 0;
    if (close[-1] == '/') {
      *from = *to = close;
      return 1;
    }
    for (const char* q = close + 1; q && q < end;
         q = (const char*)memchr(q + 1, '<', (size_t)(end - q - 1))) {
      if (*q == '<' && q[1] == '/' && (size_t)(end - q) >= n + 3 && strncmp(q + 2, name, n) == 0 &&
          q[2 + n] == '>') {
        *from = close + 1;
        *to = q;
        return 1;
      }
    }
    return 0;
  }
  return 0;
}

// The content of the first `name` in [begin, end), entities replaced; 0,
// `text` untouched, when there is none.
int ElementText(const char* begin, const char* end, const char* name, char* text, int size) {
  const char *from, *to;
  if (!FindElement(begin, end, name, &from, &to)) return 0;
  static const struct {
    const char* entity;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  int n = 0;
  while (from < to && n < size - 1) {
    char c = *from++;
    if (c == '&') {
      for (const auto& e : kEntities) {
        size_t length = strlen(e.entity);
        if ((size_t)(to - from + 1) >= length && strncmp(from - 1, e.entity, length) == 0) {
          c = e.c;
          from += length - 1;
          break;
        }
      }
    }
    text[n++] = c;
  }
  text[n] = '\0';
  return 1;
}

// A boolean element: its default when it is not there.
int ElementFlag(const char* begin, const char* end, const char* name, int absent) {
  char text[8] = "";
  if (!ElementText(begin, end, name, text, sizeof text)) return absent;
  return strcmp(text, "true") == 0 || strcmp(text, "1") == 0;
}

// Elements directly in [begin, end): each "<" that opens one, counted with
// its close skipped.
int CountChildren(const char* begin, const char* end, char* first, int size) {
  int count = 0;
  first[0] = '\0';
  const char* p = begin;
  while ((p = (const char*)memchr(p, '<', (size_t)(end - p))) != NULL && p + 1 < end) {
    if (p[1] == '/' || p[1] == '!' || p[1] == '?') {
      ++p;
      continue;
    }
    const char* name_end = p + 1;
    while (name_end < end && *name_end != '>' && *name_end != ' ' && *name_end != '/') ++name_end;
    char name[64];
    FormatText(name, sizeof name, "%.*s", (int)(name_end - p - 1), p + 1);
    if (count++ == 0) FormatText(first, (size_t)size, "%s", name);
    const char *from, *to;
    if (!FindElement(p, end, name, &from, &to)) break;
    p = to + 1;
  }
  return count;
}

}  // namespace

void TaskFactsFromXml(const char* xml, TaskFacts& facts) {
  memset(&facts, 0, sizeof facts);
  const char* end = xml + strlen(xml);
  const char *from, *to;
  char first[64];
  if (FindElement(xml, end, "Triggers", &from, &to)) {
    facts.triggers = CountChildren(from, to, first, sizeof first);
    const char *trigger, *trigger_end;
    if (strcmp(first, "LogonTrigger") == 0 &&
        FindElement(from, to, "LogonTrigger", &trigger, &trigger_end)) {
      facts.logon_trigger = ElementFlag(trigger, trigger_end, "Enabled", 1);
      ElementText(trigger, trigger_end, "UserId", facts.trigger_user, sizeof facts.trigger_user);
    }
  }
  if (FindElement(xml, end, "Principal", &from, &to)) {
    char text[32] = "";
    ElementText(from, to, "RunLevel", text, sizeof text);
    facts.highest = strcmp(text, "HighestAvailable") == 0;
    text[0] = '\0';
    ElementText(from, to, "LogonType", text, sizeof text);
    facts.interactive = strcmp(text, "InteractiveToken") == 0;
  }
  if (FindElement(xml, end, "Actions", &from, &to)) {
    facts.actions = CountChildren(from, to, first, sizeof first);
    const char *exec, *exec_end;
    if (strcmp(first, "Exec") == 0 && FindElement(from, to, "Exec", &exec, &exec_end)) {
      facts.exec_action = 1;
      ElementText(exec, exec_end, "Command", facts.command, sizeof facts.command);
      ElementText(exec, exec_end, "WorkingDirectory", facts.folder, sizeof facts.folder);
    }
  }
  FormatText(facts.time_limit, sizeof facts.time_limit, "PT72H");
  facts.enabled = 1;
  facts.battery_stops = 1;
  if (FindElement(xml, end, "Settings", &from, &to)) {
    ElementText(from, to, "ExecutionTimeLimit", facts.time_limit, sizeof facts.time_limit);
    facts.enabled = ElementFlag(from, to, "Enabled", 1);
    facts.battery_stops = ElementFlag(from, to, "DisallowStartIfOnBatteries", 1) ||
                          ElementFlag(from, to, "StopIfGoingOnBatteries", 1);
  }
}

int ComposeTaskXml(char* xml, int size, const char* command, const char* folder, const char* user) {
  if (size < 1) return 0;
  xml[0] = '\0';
  struct Piece {
    const char* text;
    const char* value;  // escaped after the text, when given
  } const pieces[] = {
      // What the scheduler's defaults leave as wanted (one copy, enabled, no
      // idle condition) is not written.
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
       "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
       "<RegistrationInfo><Description>Quorvel</Description></RegistrationInfo>\r\n"
       "<Triggers><LogonTrigger><Enabled>true</Enabled><UserId>",
       user},
      {"</UserId></LogonTrigger></Triggers>\r\n"
       "<Principals><Principal id=\"Author\"><UserId>",
       user},
      {"</UserId><LogonType>InteractiveToken</LogonType>"
       "<RunLevel>HighestAvailable</RunLevel></Principal></Principals>\r\n"
       "<Settings><DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
       "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"
       "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit><Priority>4</Priority></Settings>\r\n"
       "<Actions Context=\"Author\"><Exec><Command>",
       command},
      {"</Command><WorkingDirectory>", folder},
      {"</WorkingDirectory></Exec></Actions>\r\n</Task>\r\n", NULL},
  };

  int fits = 1;
  for (const Piece& piece : pieces) {
    AppendRaw(xml, size, piece.text, &fits);
    if (piece.value) AppendEscaped(xml, size, piece.value, &fits);
  }
  if (!fits) {
    xml[0] = '\0';
    return 0;
  }
  return (int)strlen(xml);
}

int CheckTaskFacts(const TaskFacts& facts, const char* command, const char* folder, char* why,
                   int size) {
  why[0] = '\0';
  if (!facts.enabled) {
    AppendText(why, size, "任务未启用");
  } else if (facts.triggers != 1 || !facts.logon_trigger) {
    AppendFormat(why, size, "任务有 %d 个触发器, 不是一个登录时的触发器", (int)facts.triggers);
  } else if (facts.trigger_user[0] == '\0') {
    AppendText(why, size, "登录触发器没有指定用户");
  } else if (!facts.highest) {
    AppendText(why, size, "任务不以最高权限运行");
  } else if (!facts.interactive) {
    AppendText(why, size, "任务不在用户的桌面上运行");
  } else if (facts.actions != 1 || !facts.exec_action) {
    AppendFormat(why, size, "任务有 %d 个操作, 不是一个启动程序的操作", (int)facts.actions);
  } else if (!SamePath(facts.command, command)) {
    AppendFormat(why, size, "任务启动的是另一个程序: %s", facts.command);
  } else if (!SamePath(facts.folder, folder)) {
    AppendFormat(why, size, "任务的起始位置是 \"%s\", 不是程序文件夹", facts.folder);
  } else if (strcmp(facts.time_limit, "PT0S") != 0) {
    AppendFormat(why, size, "任务有时间限制 %s", facts.time_limit);
  } else if (facts.battery_stops) {
    AppendText(why, size, "任务在使用电池时不启动或被停止");
  }
  return why[0] == '\0';
}

int ComposeRunValue(char* value, int size, const char* command) {
  int n = FormatText(value, (size_t)size, "\"%s\"", command);
  if (n < 0 || n >= size) {
    if (size > 0) value[0] = '\0';
    return 0;
  }
  return n;
}
