// Leaving a build output folder, so the settings and the log resolve in the
// folder above it. Window-free.
#ifndef QUORVEL_APP_BUILDFOLDER_H
#define QUORVEL_APP_BUILDFOLDER_H

// Cuts `suffix` off the end of `dir` when the text ends in it, compared
// without regard to ASCII case; 1 when it did.
int CutFolderSuffix(char* dir, const char* suffix);

#endif
