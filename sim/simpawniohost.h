// Setting up the simulated PawnIO device in a Wine prefix: its kernel driver
// as a service that Wine's device host loads, the channel it serves, and the
// module file a program reads beside itself. For the tests, the demo and the
// benchmark alike.
#ifndef QUORVEL_SIM_SIMPAWNIOHOST_H
#define QUORVEL_SIM_SIMPAWNIOHOST_H

#include <stddef.h>

// Installs the driver `sys_path` (a Windows path) as the service and starts
// it; a service that runs already is kept. 1 when the device is there;
// else the reason in `why`.
int SimPawnIoStart(const char* sys_path, char* why, size_t why_size);

// Stops the service, which unloads the driver and its device; waits until
// it has stopped, at most `ms`. 1 when it is stopped.
int SimPawnIoStop(unsigned ms);

// The control channel the device serves from the next module load on.
int SimPawnIoUseChannel(const char* channel);

// Writes the module file the device accepts to `path`, or, with `good` 0, a
// file of the same size that it refuses. 1 on success.
int SimPawnIoWriteModule(const char* path, int good);

#endif
