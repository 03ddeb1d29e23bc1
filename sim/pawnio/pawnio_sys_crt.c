/* The thermal model's exp and lround come from the C runtime's static part,
   which reports range errors through these two; the driver has neither. */
int* __cdecl _errno(void) {
  static int error;
  return &error;
}

void __mingw_raise_matherr(int type, const char* name, double a, double b, double result) {
  (void)type, (void)name, (void)a, (void)b, (void)result;
}
