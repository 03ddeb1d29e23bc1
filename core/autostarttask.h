// Starting with Windows, the window-free half: the task the Task Scheduler
// is given, what must be true of the task it keeps, and the Run key's value
// of Windows XP. Texts of paths are UTF-8 (the task's XML is read as such);
// the verdicts are code page 936, as every text the program shows.
#ifndef QUORVEL_CORE_AUTOSTARTTASK_H
#define QUORVEL_CORE_AUTOSTARTTASK_H

#include <stdint.h>

enum {
  // A path of MAX_PATH UTF-16 units is at most three bytes each in UTF-8.
  AUTOSTART_PATH_SIZE = 3 * 260 + 1,
  AUTOSTART_XML_SIZE = 4096,
  AUTOSTART_KEPT_XML_SIZE = 16384,  // the task as the scheduler gives it back
  AUTOSTART_TEXT_SIZE = 512,        // a verdict or a log line's text
};

// The task's name in the root folder of the Task Scheduler, and the Run
// key's value name.
#define AUTOSTART_NAME "Quorvel"
#define AUTOSTART_NAME_W L"Quorvel"

// The task: at the logon of `user` (a SID or DOMAIN\name), with the
// highest privileges of that user and the user's own desktop, `command`
// started in `folder`, no time limit, on batteries too, at normal priority
// (a fan that follows a starved program lags the heat), one copy. Returns
// its length, or 0 when it does not fit `size`.
int ComposeTaskXml(char* xml, int size, const char* command, const char* folder, const char* user);

// What the Task Scheduler says of the task it keeps under the name.
struct TaskFacts {
  int32_t enabled;
  int32_t triggers;
  int32_t logon_trigger;  // the first trigger is an enabled logon trigger
  char trigger_user[AUTOSTART_PATH_SIZE];
  int32_t highest;      // the principal's run level is the highest
  int32_t interactive;  // the principal runs with the user's interactive token
  int32_t actions;
  int32_t exec_action;  // the first action starts a program
  char command[AUTOSTART_PATH_SIZE];
  char folder[AUTOSTART_PATH_SIZE];
  char time_limit[32];
  int32_t battery_stops;  // it would not start, or be stopped, on batteries
};

// Reads the facts from the task's XML as the scheduler gives it back (UTF-8):
// an element left out has the scheduler's default (enabled; stopped on
// batteries; a limit of 72 hours).
void TaskFactsFromXml(const char* xml, TaskFacts& facts);

// 1 when the task kept is the one made for `command` in `folder`; else 0,
// and `why` names the first thing that differs.
int CheckTaskFacts(const TaskFacts& facts, const char* command, const char* folder, char* why,
                   int size);

// The Run key's value for `command`: the path in quotes, as a path may hold
// blanks. Returns its length, or 0 when it does not fit.
int ComposeRunValue(char* value, int size, const char* command);

#endif
