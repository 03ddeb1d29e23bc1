// simctl: steers a running simulated EC from the shell.
//   simctl [-c channel] get | get reg 2f | get fan_writes
//   simctl [-c channel] set load 80 | set reg 78 90 | set reg 78 auto
//   simctl [-c channel] fault dead on | fault slow 50 | fault flap off
//   simctl [-c channel] reset counters | restart
//   simctl machine [name]   the notebook the registry shows: list, or plant one
// The channel is -c, else the one in simec.ini beside this program, else the
// default. Exit code 0 done, 1 refused, 2 no simulated EC or bad usage.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "sim/simchannel.h"
#include "sim/simcontrol.h"
#include "sim/simnotebook.h"

namespace {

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
