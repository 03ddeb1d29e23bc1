// How long one log line takes: on a hidden window (the program's own work)
// and on a shown one (with what the shell's drawing adds), the append alone
// and with the repaint it causes. Run alone: it measures time.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "log/eventlog.h"
#include "res/resource.h"
#include "tests/bench/figures.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/scratch.h"

namespace {

double Ms(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& freq) {
  return (double)(b.QuadPart - a.QuadPart) * 1000.0 / (double)freq.QuadPart;
}

struct Figures {
  double median, p95, max;
};

Figures Summary(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back()};
}

// 300 lines as a fan command logs them, the status line and the command.
Figures TimeAppends(bool shown) {
  ScratchDir scratch{"logtiming"};
  RealDialog dialog;
  EXPECT_NE(nullptr, dialog.window);
  SendDlgItemMessageA(dialog.window, IDC_LOG, EM_LIMITTEXT, 4096, 0);
  if (shown) {
    ShowWindow(dialog.window, SW_SHOWNORMAL);
    UpdateWindow(dialog.window);
    PumpMessages(200);
  }
  LARGE_INTEGER freq, a, b, c;
  QueryPerformanceFrequency(&freq);
  std::vector<double> append, painted;
  char text[160];
  const int kLines = 300;
  for (int i = 0; i < kLines; ++i) {
    if (i % 2 == 0) {
      snprintf(text, sizeof text,
               "智能 %d: 风扇 0x03, 最高 %d℃ (CPU), 温度 55 48 40 38 - 42 45 - - 39 41 -", i,
               50 + i % 20);
    } else {
      snprintf(text, sizeof text, "智能: 设置风扇控制到 0x%02x, 结果: OK", i % 8);
    }
    QueryPerformanceCounter(&a);
    AppendLogLine(dialog.window, text);
    QueryPerformanceCounter(&b);
    UpdateWindow(dialog.window);
    QueryPerformanceCounter(&c);
    append.push_back(Ms(a, b, freq));
    painted.push_back(Ms(a, c, freq));
  }
  Figures call = Summary(append), whole = Summary(painted);
  const char* how = shown ? "shown" : "hidden";
  printf("log append, %s window, %d runs: median %.2f ms, p95 %.2f ms, max %.2f ms\n", how, kLines,
         call.median, call.p95, call.max);
  printf("log append and repaint, %s window, %d runs: median %.2f ms, p95 %.2f ms, max %.2f ms\n",
         how, kLines, whole.median, whole.p95, whole.max);
  // For scripts/bench.sh, which runs this on one CPU and on all.
  const char* cpus = getenv("QUORVEL_WINE_CPU") ? "one_cpu" : "all_cpus";
  char name[64];
  snprintf(name, sizeof name, "log_append_%s_%s", how, cpus);
  PrintFigure(name, append, "ms");
  snprintf(name, sizeof name, "log_append_repaint_%s_%s", how, cpus);
  PrintFigure(name, painted, "ms");
  return call;
}

// The bound is on all but the slowest 5 %: one append the shared machine
// delays is no slow append.
TEST(LogViewTiming, AppendsStayBelow20MsHiddenAndShown) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    Figures call = TimeAppends(shown);
    EXPECT_LT(call.median, 20.0);
    EXPECT_LT(call.p95, 20.0);
  }
}

}  // namespace
