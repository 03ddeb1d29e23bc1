// The read-only probe the guide asks owners of other models to run.
#ifndef QUORVEL_APP_PROBE_H
#define QUORVEL_APP_PROBE_H

// Writes quorvel-probe.txt beside the program and shows it; the exit code:
// 0 written, 1 not written, NAME_HELD_EXIT_CODE when the program runs.
int RunProbe(int driver);

#endif
