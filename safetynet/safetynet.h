// Never unwatched: the fan goes back to the EC firmware (0x80 in register
// 0x2F, read back: ec/handback.h) on every way the program stops watching
// it. This folder holds what does that, beside the dialog's own commands.
//
// how it stops watching         what hands the fan back
// ----------------------------  ----------------------------------------------
// exit command (tray menu,      the dialog's command "关闭时"; the program ends
//   closing the window)         only once the EC took it, and no reading
//                               starts after that
// MaxReadErrors failed          BIOS mode, the dialog's command "Max. Errors",
//   readings in a row           then the exit command
// end of the session            a reading under way gives up; "会话结束", waited
//   (WM_ENDSESSION)             for on the window thread (bounded: the
//                               command by 3.2 s, the answer by 3.6 s), then
//                               the teardown, all before the message returns;
//                               the query is never vetoed (SessionState)
// sleep (PBT_APMSUSPEND)        "睡眠前", waited for as at the session's end; no
//                               reading and no command until a resume, then
//                               the mode takes over as after the start, and
//                               failed readings in the first 10 s do not
//                               count (SessionState)
// killed, or ended any other    the guard process: the same program in its
//   way while regulating        guard mode waits on the main process and, when
//                               that ended with the flag set, writes 0x80 and
//                               reads it back, three tries (guard.h; the main
//                               process' side: FanWatch, fanwatch.h)
// crash (an unhandled           the crashing thread at once, waiting at most
//   exception, an abort)        300 ms for the EC lock and keeping it; logs
//                               "程序崩溃 (...)"; the guard when that failed
//                               (crash.h)
// the guard and the program     nobody can: the marker left behind says so,
//   both killed                 with its time, as the next start's first log
//                               line and, with the tray icon and Balloons=1,
//                               a balloon (runmarker.h)
// a second copy started         none needed: only one copy regulates; the
//                               second touches no driver and no EC, shows the
//                               first copy's window and ends (exit code 0;
//                               3, logged and shown, when the name is held
//                               and no window answers; singleinstance.h)
//
// Below core/: it uses ec/, log/ and res/, and no folder it uses includes it.
#ifndef QUORVEL_SAFETYNET_SAFETYNET_H
#define QUORVEL_SAFETYNET_SAFETYNET_H

#include "safetynet/crash.h"
#include "safetynet/fanwatch.h"
#include "safetynet/sessionstate.h"

#endif
