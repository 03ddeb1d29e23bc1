// simctl: steers a running simulated EC from the shell.
//   simctl [-c channel] get | get reg 2f | get fan_writes
//   simctl [-c channel] set load 80 | set reg 78 90 | set reg 78 auto
//   simctl [-c channel] fault dead on | fault slow 50 | fault flap off
//   simctl [-c channel] reset counters | restart
//   simctl [-c channel] pawnio run PawnIO.sys program.exe [args...]
//       starts the simulated PawnIO device, makes the simulated EC it serves
//       (from simec.ini), puts the module file beside the program unless one
//       is there, and runs the program; its exit code is simctl's
//   simctl machine [name]   the notebook the registry shows: list, or plant one
// The channel is -c, else the one in simec.ini beside this program, else the
// default. Exit code 0 done, 1 refused, 2 no simulated EC or bad usage.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "sim/simchannel.h"
#include "sim/simcontrol.h"
#include "sim/simpawnio.h"
#include "sim/simpawniohost.h"
#include "sim/simnotebook.h"

namespace {

// The program's folder and "\\LpcACPIEC.bin" into `path`; 0 when it does not fit.
int ModuleBeside(const char* program, char* path, size_t size) {
  char full[MAX_PATH];
  char* name = NULL;
  DWORD n = GetFullPathNameA(program, sizeof full, full, &name);
  if (n == 0 || n >= sizeof full || !name) return 0;
  *name = '\0';
  int m = snprintf(path, size, "%sLpcACPIEC.bin", full);
  return m > 0 && (size_t)m < size;
}

int RunOverPawnIo(const char* channel, int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: simctl pawnio run PawnIO.sys program.exe [args...]\n");
    return 2;
  }
  static SimEcState fresh;
  SimStartStateBeside(NULL, fresh);
  SimChannel held;  // kept open while the program runs
  if (!SimChannelOpen(held, channel, SIM_OPEN_OR_CREATE, &fresh, nullptr)) {
    fprintf(stderr, "simctl: cannot make the simulated EC on channel %s\n", channel);
    return 2;
  }
  char why[128] = "";
  char sys[MAX_PATH];
  DWORD n = GetFullPathNameA(argv[0], sizeof sys, sys, NULL);  // the service needs it whole
  if (n == 0 || n >= sizeof sys) snprintf(sys, sizeof sys, "%s", argv[0]);
  DWORD started = GetTickCount();
  if (!SimPawnIoStart(sys, why, sizeof why) || !SimPawnIoUseChannel(channel)) {
    fprintf(stderr, "simctl: simulated PawnIO: %s\n", why);
    return 2;
  }
  fprintf(stderr, "simctl: simulated PawnIO device started in %lu ms\n", GetTickCount() - started);
  char module[MAX_PATH + 16];
  if (ModuleBeside(argv[1], module, sizeof module) &&
      GetFileAttributesA(module) == INVALID_FILE_ATTRIBUTES)
    SimPawnIoWriteModule(module, 1);
  char line[2048] = "";
  for (int i = 1; i < argc; i++) {
    size_t used = strlen(line);
    snprintf(line + used, sizeof line - used, "%s\"%s\"", i > 1 ? " " : "", argv[i]);
  }
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
    fprintf(stderr, "simctl: cannot start %s (error %lu)\n", argv[1], GetLastError());
    return 2;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  SimChannelClose(held);
  return (int)code;
}

// Not the EC's but the registry's: which notebook Windows shows the program.
int Machine(int argc, char** argv) {
  if (argc == 0) {
    for (int i = 0; i < SimNotebookCount(); i++)
      printf("  %-14s %s\n", SimNotebookAt(i).name, SimNotebookAt(i).what);
    return 0;
  }
  const SimNotebook* machine = FindSimNotebook(argv[0]);
  if (!machine) {
    fprintf(stderr, "simctl: no machine '%s' (simctl machine lists them)\n", argv[0]);
    return 2;
  }
  if (!PlantSimNotebook(*machine)) {
    fprintf(stderr, "simctl: could not plant machine %s in the registry\n", machine->name);
    return 1;
  }
  printf("machine %s: %s\n", machine->name, machine->what);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  char channel[SIM_CHANNEL_SIZE];
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "-c") == 0) {
    snprintf(channel, sizeof channel, "%s", argv[2]);
    first = 3;
  } else {
    static SimEcState settings;  // large for a stack
    SimStartStateBeside(NULL, settings);
    snprintf(channel, sizeof channel, "%s", settings.channel);
  }
  if (first >= argc) {
    fprintf(stderr, "usage: simctl [-c channel] get|set|fault|reset counters|restart ...\n");
    return 2;
  }
  if (argc - first >= 2 && strcmp(argv[first], "pawnio") == 0 &&
      strcmp(argv[first + 1], "run") == 0)
    return RunOverPawnIo(channel, argc - first - 2, argv + first + 2);
  if (strcmp(argv[first], "machine") == 0) return Machine(argc - first - 1, argv + first + 1);
  // The words again as one line, in the language SimControl::Command speaks.
  char line[256];
  if (!SimJoinWords(argc - first, argv + first, line, sizeof line)) {
    fprintf(stderr, "simctl: command too long\n");
    return 2;
  }
  SimControl control;
  if (!control.Open(channel)) {
    fprintf(stderr, "simctl: no simulated EC on channel %s\n", channel);
    return 2;
  }
  static char out[8192];
  int ok = control.Command(line, out, sizeof out);
  fputs(out, ok ? stdout : stderr);
  return ok ? 0 : 1;
}
