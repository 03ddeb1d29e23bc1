// simctl: steers a running simulated EC from the shell.
//   simctl [-c channel] get | get reg 2f | get fan_writes
//   simctl [-c channel] set load 80 | set reg 78 90 | set reg 78 auto
//   simctl [-c channel] fault dead on | fault slow 50 | fault flap off
//   simctl [-c channel] reset counters | restart
// The channel is -c, else the one in simec.ini beside this program, else the
// default. Exit code 0 done, 1 refused, 2 no simulated EC or bad usage.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "sim/simchannel.h"
#include "sim/simcontrol.h"

namespace {

void ChannelFromSettings(char* channel, size_t size) {
  snprintf(channel, size, "%s", SIM_DEFAULT_CHANNEL);
  static char text[16384];
  SimReadSettingsBeside(NULL, text, sizeof text);
  static SimEcState s;
  SimInit(s);
  SimLoadSettings(s, text);
  snprintf(channel, size, "%s", s.channel);
}

}  // namespace

int main(int argc, char** argv) {
  char channel[SIM_CHANNEL_SIZE];
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "-c") == 0) {
    snprintf(channel, sizeof channel, "%s", argv[2]);
    first = 3;
  } else {
    ChannelFromSettings(channel, sizeof channel);
  }
  if (first >= argc) {
    fprintf(stderr, "usage: simctl [-c channel] get|set|fault|reset counters|restart ...\n");
    return 2;
  }
  SimChannel c;
  if (!SimChannelOpen(c, channel, SIM_OPEN_EXISTING, nullptr, nullptr)) {
    fprintf(stderr, "simctl: no simulated EC on channel %s\n", channel);
    return 2;
  }
  static char out[8192];
  int ok = 0;
  if (SimChannelLock(c)) {
    ok = SimCommand(*c.state, argc - first, argv + first, out, sizeof out);
    SimChannelUnlock(c);
  }
  SimChannelClose(c);
  fputs(out, ok ? stdout : stderr);
  return ok ? 0 : 1;
}
