// A verified reading over each port driver, in this process: the simulated
// WinIo DLL, then the simulated PawnIO device, both on one simulated EC.
// Prints the port accesses and the time of a reading for each.
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ec/portbackend.h"
#include "ec/realseams.h"
#include "sim/simcontrol.h"
#include "sim/simpawniohost.h"
#include "tests/bench/figures.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/scratch.h"

namespace {

const int kRuns = 50;

uint32_t Accesses(SimControl& sim) {
  SimEcState s;
  if (!sim.Snapshot(&s)) return 0;
  return s.counters.status_reads + s.counters.data_reads + s.counters.port_writes;
}

int Measure(SimControl& sim, const std::string& folder, int choice, const char* name) {
  PortStartFailure why;
  if (!StartPortBackendFrom(folder.c_str(), choice, &why)) {
    fprintf(stderr, "bench: %s did not start (PawnIO step %d error %lu, WinIo step %d error %lu)\n",
            name, why.pawnio.step, (unsigned long)why.pawnio.error, why.winio.step,
            (unsigned long)why.winio.error);
    return 0;
  }
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  std::vector<double> accesses, ms;
  for (int i = 0; i < kRuns; i++) {
    uint32_t before = Accesses(sim);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    EcSnapshot s;
    int ok = VerifiedReading(s);
    QueryPerformanceCounter(&b);
    if (!ok) continue;
    accesses.push_back(Accesses(sim) - before);
    ms.push_back((double)(b.QuadPart - a.QuadPart) * 1000.0 / (double)freq.QuadPart);
  }
  StopPortBackend();
  std::string figure = std::string("reading_accesses_") + name;
  PrintFigure(figure.c_str(), accesses, "accesses");
  figure = std::string("reading_ms_") + name;
  PrintFigure(figure.c_str(), ms, "ms");
  return (int)accesses.size() == kRuns;
}

}  // namespace

int main() {
  UseRealSeams();
  ScratchDir dir("bench-backend", false);
  char channel[48];
  snprintf(channel, sizeof channel, "QuorvelBench%lu", GetCurrentProcessId());
  SimControl sim;
  if (!sim.Create(channel, "load = 10\n")) return 2;
  const std::string& folder = dir.path();
  std::string ini = std::string("channel = ") + channel + "\n";
  if (!CopyFileA(WinePath(SIM_WINIO_DLL).c_str(), (folder + "\\WinIo.dll").c_str(), FALSE) ||
      !WriteWholeFile(folder + "\\simec.ini", ini.c_str()) ||
      !SimPawnIoWriteModule((folder + "\\LpcACPIEC.bin").c_str(), 1))
    return 2;
  int ok = Measure(sim, folder, PORT_DRIVER_WINIO, "winio");
  char why[128] = "";
  DWORD started = GetTickCount();
  if (!SimPawnIoStart(WinePath(SIM_PAWNIO_SYS).c_str(), why, sizeof why) ||
      !SimPawnIoUseChannel(channel)) {
    fprintf(stderr, "bench: simulated PawnIO: %s\n", why);
    return 1;
  }
  std::vector<double> start_ms = {(double)(GetTickCount() - started)};
  PrintFigure("pawnio_device_start_ms", start_ms, "ms");
  ok &= Measure(sim, folder, PORT_DRIVER_PAWNIO, "pawnio");
  SimPawnIoStop(10000);
  return ok ? 0 : 1;
}
