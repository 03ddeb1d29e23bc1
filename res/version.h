// The program's version, in one place: the caption shows it, the release
// package is named after it, both programs' version resources carry it, and
// the manifest's assembly version must match it (the resource tests check).
#ifndef QUORVEL_RES_VERSION_H
#define QUORVEL_RES_VERSION_H

#define QUORVEL_VERSION_MAJOR 0
#define QUORVEL_VERSION_MINOR 18

#define QUORVEL_VERSION_TEXT_(n) #n
#define QUORVEL_VERSION_TEXT(n) QUORVEL_VERSION_TEXT_(n)
// "0.18", and " V0.18" as the caption shows it.
#define QUORVEL_VERSION_DOTTED \
  QUORVEL_VERSION_TEXT(QUORVEL_VERSION_MAJOR) "." QUORVEL_VERSION_TEXT(QUORVEL_VERSION_MINOR)
#define QUORVEL_VERSION " V" QUORVEL_VERSION_DOTTED

// As the licence names them.
#define QUORVEL_COPYRIGHT "Copyright (c) 2026 the Quorvel developers"
#define QUORVEL_COMPANY "the Quorvel developers"

#endif
