// The program's entry, in place of the C runtime's start code. That code
// brings some 7 KB the program never uses: argument vectors, thread-local
// storage support, a relocator for data imports (the link refuses any), a
// floating-point reset for a program without floating point, and an
// exception filter that only dispatches to signal handlers the program does
// not install. What it did that matters is done here the same way.
#include <windows.h>
#include <stdlib.h>

#include "app/autostartline.h"

extern "C" {
// From the C library: a window program, so the library's own errors (after
// abort, say) show in a box rather than on standard error.
void __cdecl __set_app_type(int type);
// From libmingw32: runs the static constructors once.
void __cdecl __main(void);
// The linker's name for the start of the program's image.
extern IMAGE_DOS_HEADER __ImageBase;

// What the static constructors register; the C library runs it in exit.
int __cdecl atexit(void (*f)(void)) { return _onexit((_onexit_t)f) ? 0 : -1; }

int WinMainCRTStartup(void) {
  __set_app_type(2);
  __main();
  STARTUPINFOA start;
  ZeroMemory(&start, sizeof start);
  GetStartupInfoA(&start);
  int show = (start.dwFlags & STARTF_USESHOWWINDOW) ? start.wShowWindow : SW_SHOWDEFAULT;
  // exit, not ExitProcess: it runs what atexit registered and flushes files.
  exit(WinMain((HINSTANCE)&__ImageBase, NULL, (LPSTR)CommandTail(GetCommandLineA()), show));
}
}
