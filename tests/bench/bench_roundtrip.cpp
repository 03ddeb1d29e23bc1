// What one request to the Wine server costs: most Win32 calls that touch a
// window, a handle or the registry make one or more. Prints microseconds per
// request, in samples of 1000, named after where wine-run.sh put the run
// (one CPU, or all).
#include <windows.h>
#include <stdlib.h>

#include <vector>

#include "tests/bench/figures.h"

int main() {
  LARGE_INTEGER freq, a, b;
  QueryPerformanceFrequency(&freq);
  std::vector<double> us;
  for (int sample = 0; sample < 20; sample++) {
    QueryPerformanceCounter(&a);
    for (int i = 0; i < 500; i++) {
      HANDLE event = CreateEventA(NULL, FALSE, FALSE, NULL);  // a request
      CloseHandle(event);                                     // and another
    }
    QueryPerformanceCounter(&b);
    us.push_back((double)(b.QuadPart - a.QuadPart) * 1e6 / (double)freq.QuadPart / 1000.0);
  }
  PrintFigure(getenv("QUORVEL_WINE_CPU") ? "wine_request_one_cpu" : "wine_request_all_cpus", us,
              "us");
  return 0;
}
