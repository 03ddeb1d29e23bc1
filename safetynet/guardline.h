// How the program hands its guard process what it waits on: the guard is the
// same executable started with "--guard <process> <flag>", two handles it
// inherits: the main process and the event that is set while the fan needs
// handing back. Window-free: a handle is a pointer-sized number here.
#ifndef QUORVEL_SAFETYNET_GUARDLINE_H
#define QUORVEL_SAFETYNET_GUARDLINE_H

// The guard's whole command line, `exe` quoted; 1 when it fits `size`.
// `dual_fan` adds the word "dual": the guard hands both fans back.
int FormatGuardCommandLine(char* out, int size, const char* exe, void* process, void* flag,
                           int dual_fan = 0);

// 1 when `arguments` (WinMain's, without the program's name) start the guard
// mode; then `process` and `flag` are the two handles, and `*dual_fan`
// (when given) whether "dual" followed them.
int ParseGuardArguments(const char* arguments, void** process, void** flag,
                        int* dual_fan = nullptr);

#endif
