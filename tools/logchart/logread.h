// Reading quorvel.log back: the lines the program writes, their timestamps,
// and a time line across midnight and across runs. Window-free.
#ifndef QUORVEL_TOOLS_LOGCHART_LOGREAD_H
#define QUORVEL_TOOLS_LOGCHART_LOGREAD_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "ec/ecsnapshot.h"

enum LogKind {
  LogBlank,      // the empty line after the settings echo
  LogRunStart,   // the first line of the settings echo: a run of the program
  LogEcho,       // the further lines of the settings echo
  LogSample,     // the status line logged ahead of a fan command
  LogCommand,    // a fan command and its outcome
  LogReadError,  // a reading that failed
  LogOther,      // a timestamped line of a kind this tool does not chart
  LogUnparsed,   // no timestamp, or a sample or command line that does not read
};

enum { ECHO_SAYS_CYCLE = 1, ECHO_SAYS_LOG_READINGS = 2 };

enum CommandReason {
  ReasonSmart,
  ReasonModeSwitch,
  ReasonManual,
  ReasonMaxErrors,
  ReasonClose,
  ReasonOther
};

enum CommandOutcome { OutcomeOk, OutcomeFailed, OutcomeIgnored, OutcomeUnknown };

struct LogEvent {
  LogKind kind;
  int line;  // 1-based line number in the file
  int run;   // 0 before the first settings echo, then 1, 2, ...

  // The timestamp as written.
  int date_fields;     // how many numbers the date part holds (0..3)
  int date[3];         // those numbers, in the order written
  int date_digits[3];  // and their digit counts, which tell a year
  char date_separator;
  int time_of_day;  // seconds since midnight
  // Seconds since the first timestamped line, once ResolveTimes has run.
  int64_t seconds;

  // LogSample
  int fan;                      // the fan byte
  int max_temp;                 // the highest temperature the program computed
  uint8_t temps[SENSOR_COUNT];  // 0x80 for an absent sensor
  int repeated;                 // a hand-back's copy of an earlier reading

  // LogEcho: what the line tells of the run's settings, by the ECHO_SAYS_
  // bits of `echo_says`.
  int echo_says;
  int echo_cycle;
  int echo_log_readings;

  // LogCommand
  CommandReason reason;
  int level;
  CommandOutcome outcome;
};

// One line without its line end. Fills everything but `line`, `run` and
// `seconds`; returns its kind.
LogKind ParseLogLine(const char* text, LogEvent* event);

// The events of a log, in the order of the file. Grown with realloc: the
// Windows build has no exception runtime for a standard container to throw
// through.
class LogEvents {
 public:
  LogEvents() : items_(NULL), count_(0), capacity_(0) {}
  LogEvents(LogEvents&& other);
  LogEvents(const LogEvents&) = delete;
  LogEvents& operator=(const LogEvents&) = delete;
  ~LogEvents();
  // 0 when memory ran out; the event is then not kept.
  int Append(const LogEvent& event);
  void Clear() { count_ = 0; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  LogEvent& operator[](size_t i) { return items_[i]; }
  const LogEvent& operator[](size_t i) const { return items_[i]; }
  LogEvent* begin() { return items_; }
  LogEvent* end() { return items_ + count_; }
  const LogEvent* begin() const { return items_; }
  const LogEvent* end() const { return items_ + count_; }

 private:
  LogEvent* items_;
  size_t count_;
  size_t capacity_;
};

struct LogData {
  LogEvents events;    // every line but blank and unparsed ones
  int lines;           // all lines read
  int unparsed;        // lines skipped
  int first_unparsed;  // line number of the first, 0 for none
  int runs;
  int backwards;      // timestamped lines earlier than the one before them
  int out_of_memory;  // reading stopped early: no memory for more events
};

// The default of a setting's first number, by its key ("cycle=").
int SettingDefault(const char* key);

// Reads the whole file; lines longer than the reader's buffer are skipped.
// Stops early, and says so, when memory runs out.
void ReadLog(FILE* file, LogData* data);

// Turns each line's date and time into seconds since the first line. The
// date order is the one the whole log fits: year first when the first number
// has three or more digits, else day first when a first number exceeds 12,
// month first when a second one does, and for a log that never tells, month
// first with "/" and day first with any other separator. A line whose date
// does not read keeps the day of the line before, one day on when its time of
// day went back.
void ResolveTimes(LogData* data);

// The smart-mode decision the program took at a sample: the command that
// follows it. Returns the index of that command in `data->events`, or -1.
int CommandAfter(const LogData& data, size_t sample_index);

#endif
