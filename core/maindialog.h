// The central object: the main window, the settings in force, the last
// verified EC reading, the EC lock, the tray icon and the EC thread.
#ifndef QUORVEL_CORE_MAINDIALOG_H
#define QUORVEL_CORE_MAINDIALOG_H

#include <windows.h>
#include <stdint.h>

#include "core/commandstreak.h"
#include "core/levels.h"
#include "core/overheat.h"
#include "core/readinglog.h"
#include "ec/eclock.h"
#include "ec/ecsnapshot.h"
#include "ec/ecthread.h"
#include "ec/sharedbus.h"
#include "res/messages.h"
#include "safetynet/safetynet.h"
#include "settings/settings.h"
#include "ui/balloonpacer.h"
#include "ui/dialogcontrols.h"

class TrayIcon;

// What follows a hand-back of the fan (HandBack), once its result is known.
enum HandBackNext {
  AFTER_HAND_BACK_SLEEP = 0,  // the cycle stays suspended until a resume
  AFTER_HAND_BACK_END = 1,    // the session ends: the process ends in order
};

// How the process ends in order at the end of a session: the program's own
// teardown, then ExitProcess. The entry sets it; without it the dialog
// only ends its message loop (as the tests need).
typedef void (*EndProcessFn)(class MainDialog* dialog);

enum {
  // From the message: then every EC wait fails. A safety command's alarm
  // sounds after its answer, so the command has all but a margin of the
  // answer's wait: on a busy machine the write and its read-back need it.
  SESSION_COMMAND_MS = 3200,
  SESSION_WAIT_MS = 3600,  // the longest wait for the hand-back's answer
};

enum {
  READER_EXIT_WAIT_MS = 2000,  // the teardown's wait for the EC thread's job
  READER_GIVE_UP_MS = 1000,    // then, with the driver closed to it
  COMMAND_QUEUE = 4,           // fan commands waiting for the EC thread
  LOG_QUEUE_LINES = 16,        // log lines waiting for the view
};

// What a caller does once its fan command's result is known.
enum AfterCommand {
  AfterNothing = 0,
  AfterExit = 1,           // the exit command: quit on success
  AfterReadErrors = 2,     // the read-error limit: close the window on success
  AfterOverheatAlarm = 3,  // the critical temperature: the alarm once the EC took it
  AfterSleep = 4,          // a hand-back before sleep (HandBack)
  AfterEndSession = 5,     // a hand-back at the end of the session (HandBack)
};

// A fan command between its asking and its finishing.
struct FanCommandTexts {
  char message[256];    // the head and "结果: "; the outcome is added at the end
  char timestamp[128];  // taken when it was asked
  int32_t level;
  int32_t final_command;
  int32_t after;    // AfterCommand
  int32_t passive;  // decided when it is handed to the EC thread
  int32_t safety;   // a hand-back or the critical override (FanJob::safety)
};

class MainDialog {
 public:
  // Every field at its construction value; no window, no settings read.
  MainDialog();
  // The whole construction: window, settings, tray icon, first mode, timers.
  // `program_folder`: the settings and the log were found beside the
  // program, not in the working folder, which the entry then moved there.
  explicit MainDialog(HINSTANCE instance, const char* program_folder = NULL);
  // The teardown: ends the EC thread (bounded), removes the tray icon,
  // destroys the window, closes the lock.
  ~MainDialog();
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // A command of the window or of the tray menu (WM_COMMAND's id).
  void Command(WORD id);
  bool WindowIsMinimized();
  // The EC thread, once `window` exists (the construction; the tests that
  // make their own window). 1 when it runs.
  int StartEcThread();
  // 1 while EC work is out at the EC thread or waits for it.
  int EcBusy();

  FanMode ModeFromRadios();
  void ModeToRadios(int mode);

  // `bus_report`, when given, gets the shared bus's BUS_* bits.
  int AcquireEcState(EcSnapshot& destination, int* bus_report = nullptr);
  // Carries out the decision on the verified reading in `state`.
  void ProcessSample();
  // Asks for the command; FinishFanCommand ends it when the read-back
  // arrives (at once when it is passive), with its result in `fan_result`.
  void CommandFan(const char* text, int level, int final_command);
  int FinishFanCommand(const FanCommandTexts& command, WPARAM outcome);
  void LoadSettings(const char* path, const char* program_folder = NULL);
  // After the settings, before the first reading and the first write: the
  // identity, the model row and the firmware's word, logged; the EC layer
  // told; watch only where the firmware says so. The first reading's
  // revision of the EC is logged after its answer (NoteEcRevision).
  void KnowMachine();
  void NoteEcRevision();
  void FormatTimestamp(char* buffer, int size);
  void AppendLog(const char* text);
  // The log view's waiting lines, shown now.
  void ShowQueuedLog();
  // A balloon from the tray icon, `kind` a BalloonKind: only with a tray
  // icon and the setting `Balloons` on, each kind at most once a minute.
  // Window thread only.
  void Notify(int kind, const char* text);
  // What the start found of a previous run that ended while regulating (its
  // log line's text, logged before the window existed), as a balloon once the
  // tray icon is there; an empty text is nothing to say. Window thread only.
  void ReportPreviousRun(const char* text);

  // Never unwatched: every way the program stops watching the fan hands it
  // back to the EC firmware first (safetynet/safetynet.h).
  void HandBack(const char* reason, HandBackNext next);
  INT_PTR QueryEndSession(LPARAM flags);
  void EndSession(WPARAM ending, LPARAM flags);
  INT_PTR PowerEvent(WPARAM event);
  // From a crashing thread: the fan back without waiting long, no window
  // touched; `what` names the crash in the log file.
  void CrashHandBack(const char* what);
  // The guard process and the marker (only with `watch.enabled`). The guard
  // is started with active operation, before the first write, so that the
  // window never waits for a process start while it regulates.
  void StartWatch() { watch.Start(settings.active); }
  void ArmWatch() { watch.Arm(); }
  void DisarmWatch() { watch.Disarm(); }
  void CheckGuard() { watch.Check(); }
  // After each evaluated reading: armed while active operation finds the fan
  // at a level, whether or not a command was needed.
  void HoldWatch();

  // Fields, in this order.
  //
  // Threads. The window thread runs everything here and owns every field; it
  // never calls the port driver (but for the construction's reading, before
  // the EC thread exists), never waits for `ec_lock` and never sleeps. The
  // EC thread (`worker`, ec/ecthread.h) owns all EC traffic: one job at a
  // time, asked by the window thread, answered by WMU_READ_DONE or
  // WMU_FAN_DONE. It reads into its own snapshot, handed over with the answer
  // (ReadDone copies it into `state`), and writes the EC diagnostics
  // `ec_trace` and `ec_last_error` under `ec_lock` in every job; it reads
  // `window` only to post, and the shared bus's report of each job comes back
  // in the message's lParam. So no other thread writes a field here (but the
  // crash hand-back, below); a fan job's read-back comes back in its message.
  HWND window;
  DialogControls controls;  // window thread only: `window`'s controls, found once
  EcSnapshot state;
  // Window thread only: the defaults from the construction, then set once by
  // LoadSettings (and `active` to 0 by KnowMachine where the firmware says
  // watch only) and not written after. CrashHandBack also reads
  // `settings.active` (below).
  Settings settings;
  int32_t shown_icon;
  int32_t shown_tray_temp;  // the temperature drawn into `shown_icon`; 0: none
  int32_t fan_locked;
  FanMode mode;
  FanMode previous_mode;
  int32_t max_temp;
  int32_t read_errors;
  EcThread worker;
  EcLock ec_lock;
  // Opened when settings.share_ec_mutex is set, closed before ec_lock; taken only by
  // the EC thread (and the construction's reading), inside ec_lock.
  SharedBus shared_bus;
  int32_t bus_streak;  // window thread only: a streak of busy groups is logged once
  char title[128];
  char short_status[128];
  char shown_title[128];
  char status_line[256];
  TrayIcon* tray;
  // The critical-temperature override and the manual check; window thread.
  OverheatState overheat;
  int32_t refused_manual;       // the manual value last shown as refused, or -1
  BalloonPacer balloon_pacer;   // window thread only
  ReadingLogPacer reading_log;  // window thread only
  // The EC thread's work, window thread only.
  int32_t ec_job;         // EcJobKind out at the EC thread
  int32_t read_wanted;    // a reading waits for the EC thread to be free
  int32_t deferred_read;  // -1, else a reading's result held back until the commands ran
  FanCommandTexts commands[COMMAND_QUEUE];
  int32_t command_count;
  FanCommandTexts running_command;       // the one out at the EC thread
  int32_t exit_pending;                  // an exit command waits for its hand-back
  int32_t quitting;                      // WMU_QUIT is posted: no reading starts any more
  int32_t fan_result;                    // the result of the last finished fan command
  char log_queue[LOG_QUEUE_LINES][256];  // in the file already, not yet shown
  int32_t log_queued;
  // Window thread: the read-error limit handed the fan back and no reading
  // has verified since.
  int32_t limit_handed_back;
  // Window thread only: the fan commands the EC did not take in a row.
  CommandStreak command_streak;
  // Window thread only: when the last verified reading was taken (local
  // time), its short status without the mark of old values, and the failed
  // readings since, which mark the values shown as old.
  SYSTEMTIME verified_at;
  char verified_short[128];
  int32_t failed_reads;
  int32_t reading_unlogged;  // the first verified one after them waits for its log line
  int32_t exit_cancel;       // window thread: the exit cut short the reading under way
  // Never unwatched; window thread only. CrashHandBack reads `settings.active`,
  // `fan_locked`, `watch.regulating` and `watch.flag` from whatever thread
  // crashed, sets `fan_locked` (interlocked) and keeps `ec_lock`.
  FanWatch watch;             // the guard and the marker; the program enables it, tests do not
  SessionState session;       // sleep and the session's end: when no reading or command runs
  int32_t hand_back_waiting;  // HandBack waits for its command's answer
  // Window thread only, set by KnowMachine: why the program only watches
  // ("" when it may regulate), for the status line; and the first reading's
  // 0x07 to be taken as the firmware's.
  char watch_reason[256];
  int32_t start_quirk;
  int32_t revision_logged;  // window thread: the first reading\'s revision line is in the log
  UINT taskbar_created;     // registered: the shell (re)started
  UINT show_request;        // registered: a second copy asks to be shown
  EndProcessFn end_process;

 private:
  void Build(HINSTANCE instance, const char* program_folder);
  void StopReader();
  void ExitCommand();
  void Quit();
  // `safety`: a hand-back (any command of 0x80) or the critical override.
  void AskFanCommand(const char* text, int level, int final_command, AfterCommand after,
                     int safety = -1);
  void AskEcThread();
  void StartRead();
  void ReadDone(WPARAM result, LPARAM bus_report);
  void FanDone(WPARAM outcome, LPARAM bus_report);
  void OpenSharedBus();
  void NoteSharedBus(int bus_report);
  void EndRead(WPARAM result);
  void RefreshTitle();
  void ShowTrayMenu();
  void ManualFromTray(int level);
  void ShowLastCommand(const char* message, const char* timestamp);
  void LogCommandStatus(const FanCommandTexts& command);
  void MarkValuesOld();
  void NoteVerifiedReading();
  void AskAlarm();
  void ShowQueuedLogLine();
  void LogReading();
  void AfterHandBack(HandBackNext next, int result);
  void Suspend();
  void Resume(int read_now);
  int InWakeGrace();
  void ReportWake();
  void AllowShellMessages();
};

#endif
