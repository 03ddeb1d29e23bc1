#include "tools/logchart/svgchart.h"

#include <stdint.h>

#include "core/readinglog.h"

enum { FAN_AXIS_TOP = 9 };  // 0..7 the levels, 8 full speed, 9 the EC firmware

int IsFreshSample(const LogData& data, size_t index) {
  if (data.events[index].kind != LogSample || data.events[index].repeated) return 0;
  int c = CommandAfter(data, index);
  if (c < 0) return 1;
  CommandReason r = data.events[c].reason;
  return r != ReasonClose && r != ReasonMaxErrors;
}

static int FanValue(int fan) {
  if (fan & 0x80) return 9;
  if (fan & 0x40) return 8;
  return (fan & 0x3F) > 7 ? 7 : fan & 0x3F;
}

namespace {

struct Scale {
  int64_t t0, t1;
  int lo, hi;  // temperature range
  double X(int64_t t) const {
    return CHART_LEFT + (double)(t - t0) * (CHART_RIGHT - CHART_LEFT) / (double)(t1 - t0);
  }
  double Temp(int c) const {
    return CHART_BOTTOM - (double)(c - lo) * (CHART_BOTTOM - CHART_TOP) / (double)(hi - lo);
  }
  double Fan(int fan) const {
    return CHART_BOTTOM - FanValue(fan) * (double)(CHART_BOTTOM - CHART_TOP) / FAN_AXIS_TOP;
  }
};

}  // namespace

static void ClockText(int64_t seconds_of_day, int with_seconds, char* out, size_t size) {
  int64_t days = seconds_of_day / 86400;
  int s = (int)(seconds_of_day % 86400);
  char day[16] = "";
  if (days > 0) snprintf(day, sizeof day, "+%dd ", (int)days);
  if (with_seconds)
    snprintf(out, size, "%s%02d:%02d:%02d", day, s / 3600, s / 60 % 60, s % 60);
  else
    snprintf(out, size, "%s%02d:%02d", day, s / 3600, s / 60 % 60);
}

static const char* ReasonText(CommandReason r) {
  switch (r) {
    case ReasonSmart:
      return "smart";
    case ReasonModeSwitch:
      return "BIOS mode";
    case ReasonManual:
      return "manual";
    case ReasonMaxErrors:
      return "read-error limit";
    case ReasonClose:
      return "exit";
    default:
      return "other";
  }
}

static const char* OutcomeClass(CommandOutcome o) {
  switch (o) {
    case OutcomeOk:
      return "ok";
    case OutcomeFailed:
      return "failed";
    case OutcomeIgnored:
      return "ignored";
    default:
      return "unknown";
  }
}

namespace {

// One polyline, written point by point as the events go by.
class Polyline {
 public:
  Polyline(FILE* out, const char* cls) : out_(out), cls_(cls), open_(0) {}
  void Add(double x, double y) {
    if (!open_) fprintf(out_, "<polyline class=\"%s\" points=\"", cls_);
    fprintf(out_, "%s%.1f,%.1f", open_ ? " " : "", x, y);
    open_ = 1;
  }
  void End() {
    if (open_) fprintf(out_, "\"/>\n");
    open_ = 0;
  }

 private:
  FILE* out_;
  const char* cls_;
  int open_;
};

// Where the log has no reading for longer than the program logs one without
// a command (the interval its echo tells, or the default), and a cycle more,
// by which a reading may come late: nothing tells the course in between, so
// the lines break there.
class ReadingGaps {
 public:
  ReadingGaps() : run_(-1), cycle_(0), interval_(0), have_(0), last_(0) {}
  // Each event in order; 1 when it is a fresh sample after such a gap.
  int Before(const LogEvent& e, int fresh) {
    if (e.run != run_) {
      run_ = e.run;
      cycle_ = SettingDefault("cycle=");
      interval_ = SettingDefault("LogReadings=");
      have_ = 0;
    }
    if (e.kind == LogEcho && (e.echo_says & ECHO_SAYS_CYCLE)) cycle_ = e.echo_cycle;
    if (e.kind == LogEcho && (e.echo_says & ECHO_SAYS_LOG_READINGS))
      interval_ = e.echo_log_readings;
    if (!fresh) return 0;
    int64_t limit = (int64_t)interval_ + CyclePeriod(cycle_) / 1000;
    int gap = have_ && interval_ > 0 && e.seconds - last_ > limit;
    have_ = 1;
    last_ = e.seconds;
    return gap;
  }

 private:
  int run_;
  int cycle_, interval_;
  int have_;
  int64_t last_;
};

}  // namespace

int WriteSvgChart(const LogData& data, FILE* out) {
  const LogEvents& ev = data.events;
  Scale sc = {0, 0, 0, 0};
  int have = 0, tmin = 0, tmax = 0, samples = 0, commands = 0, errors = 0;
  for (size_t i = 0; i < ev.size(); i++) {
    if (!have) sc.t0 = sc.t1 = ev[i].seconds;
    have = 1;
    if (ev[i].seconds < sc.t0) sc.t0 = ev[i].seconds;
    if (ev[i].seconds > sc.t1) sc.t1 = ev[i].seconds;
    if (IsFreshSample(data, i)) {
      if (samples == 0 || ev[i].max_temp < tmin) tmin = ev[i].max_temp;
      if (samples == 0 || ev[i].max_temp > tmax) tmax = ev[i].max_temp;
      samples++;
    }
    commands += ev[i].kind == LogCommand;
    errors += ev[i].kind == LogReadError;
  }
  if (sc.t1 <= sc.t0) sc.t1 = sc.t0 + 60;
  if (samples == 0) tmin = 30, tmax = 70;
  sc.lo = (tmin - 5) / 10 * 10;
  if (sc.lo < 0) sc.lo = 0;
  sc.hi = (tmax + 14) / 10 * 10;
  if (sc.hi - sc.lo < 40) sc.hi = sc.lo + 40;

  int first_time = ev.empty() ? 0 : ev[0].time_of_day;
  fprintf(out,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
          "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"12\">\n",
          CHART_WIDTH, CHART_HEIGHT, CHART_WIDTH, CHART_HEIGHT);
  fprintf(out,
          "<style>.temp{fill:none;stroke:#c0392b;stroke-width:1.5}"
          ".fan{fill:none;stroke:#2471a3;stroke-width:1.5}"
          ".grid{stroke:#ddd}.run{stroke:#777;stroke-dasharray:4 3}"
          ".cmd{stroke:#000;stroke-width:0.5}.ok{fill:#27ae60}.failed{fill:#e74c3c}"
          ".sample{fill:#c0392b}.ignored{fill:#aaa}.unknown{fill:#fff}.readerror{stroke:#e67e22;"
          "stroke-width:2}"
          "</style>\n<rect width=\"100%%\" height=\"100%%\" fill=\"#fff\"/>\n");
  fprintf(out,
          "<text x=\"%d\" y=\"20\" font-size=\"14\">Quorvel log: %d samples, %d fan commands, "
          "%d failed readings, %d runs</text>\n",
          CHART_LEFT, samples, commands, errors, data.runs);

  // Temperature grid on the left, fan levels on the right.
  for (int c = sc.lo; c <= sc.hi; c += 10) {
    double y = sc.Temp(c);
    fprintf(out, "<line class=\"grid\" x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\"/>", CHART_LEFT,
            y, CHART_RIGHT, y);
    fprintf(out, "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%d</text>\n", CHART_LEFT - 6, y + 4,
            c);
  }
  static const char* const kFanLabels[] = {"0", "1", "2", "3", "4", "5", "6", "7", "full", "EC"};
  for (int v = 0; v <= FAN_AXIS_TOP; v++) {
    double y = CHART_BOTTOM - v * (double)(CHART_BOTTOM - CHART_TOP) / FAN_AXIS_TOP;
    fprintf(out, "<text x=\"%d\" y=\"%.1f\" fill=\"#2471a3\">%s</text>\n", CHART_RIGHT + 6, y + 4,
            kFanLabels[v]);
  }
  fprintf(out,
          "<text x=\"%d\" y=\"%d\" fill=\"#c0392b\">highest temperature, C</text>"
          "<text x=\"%d\" y=\"%d\" fill=\"#2471a3\" text-anchor=\"end\">fan byte: level, "
          "full speed, EC firmware</text>\n",
          CHART_LEFT, CHART_TOP - 12, CHART_RIGHT + 30, CHART_TOP - 12);

  // Time ticks at a round step, no more than eight.
  static const int kSteps[] = {10,   30,   60,   120,   300,   600,   900,
                               1800, 3600, 7200, 10800, 21600, 43200, 86400};
  int64_t span = sc.t1 - sc.t0;
  int64_t step = kSteps[0];
  for (int s : kSteps) {
    step = s;
    if (span / s <= 8) break;
  }
  if (span / step > 8) step = (span / 8 / 86400 + 1) * 86400;
  int64_t clock0 = first_time + sc.t0;
  for (int64_t t = (clock0 + step - 1) / step * step; t <= clock0 + span; t += step) {
    double x = sc.X(t - first_time);
    char label[32];
    ClockText(t, step < 60, label, sizeof label);
    fprintf(out, "<line class=\"grid\" x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\"/>", x, CHART_TOP,
            x, CHART_BOTTOM);
    fprintf(out, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%s</text>\n", x,
            CHART_BOTTOM + 18, label);
  }
  fprintf(out,
          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#000\"/>\n",
          CHART_LEFT, CHART_TOP, CHART_RIGHT - CHART_LEFT, CHART_BOTTOM - CHART_TOP);

  // One line of each series per run, so a restart leaves a gap, broken
  // where the readings are missing; a pass over the events for each series.
  for (int series = 0; series < 2; series++) {
    Polyline line(out, series == 0 ? "temp" : "fan");
    ReadingGaps gaps;
    int run = -1;
    int last_fan = -1;
    for (size_t i = 0; i < ev.size(); i++) {
      const LogEvent& e = ev[i];
      int gap = gaps.Before(e, IsFreshSample(data, i));
      if (e.run != run || gap) {
        line.End();
        last_fan = -1;
        run = e.run;
      }
      double x = sc.X(e.seconds);
      if (series == 0) {
        if (IsFreshSample(data, i)) line.Add(x, sc.Temp(e.max_temp));
        continue;
      }
      // The fan byte holds between the lines that tell it: a step line.
      int now = last_fan;
      if (e.kind == LogSample) now = e.fan;
      if (e.kind == LogCommand && e.outcome == OutcomeOk) now = e.level;
      if (now >= 0 && now != last_fan) {
        if (last_fan >= 0) line.Add(x, sc.Fan(last_fan));
        line.Add(x, sc.Fan(now));
        last_fan = now;
      }
    }
    line.End();
  }

  for (size_t i = 0; i < ev.size(); i++) {
    const LogEvent& e = ev[i];
    double x = sc.X(e.seconds);
    char clock[32];
    ClockText(e.time_of_day, 1, clock, sizeof clock);
    if (e.kind == LogSample && IsFreshSample(data, i)) {
      fprintf(out,
              "<circle class=\"sample\" cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\"><title>%s %d C, fan "
              "0x%02x (line %d)</title></circle>\n",
              x, sc.Temp(e.max_temp), clock, e.max_temp, (unsigned)e.fan, e.line);
    } else if (e.kind == LogRunStart) {
      fprintf(out,
              "<line class=\"run\" x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\"><title>%s start "
              "(line %d)</title></line>\n",
              x, CHART_TOP, x, CHART_BOTTOM, clock, e.line);
    } else if (e.kind == LogCommand) {
      double y = sc.Fan(e.level);
      fprintf(out,
              "<path class=\"cmd %s\" d=\"M%.1f,%.1f l-5,-9 h10 z\"><title>%s %s: 0x%02x %s "
              "(line %d)</title></path>\n",
              OutcomeClass(e.outcome), x, y, clock, ReasonText(e.reason), (unsigned)e.level,
              OutcomeClass(e.outcome), e.line);
    } else if (e.kind == LogReadError) {
      fprintf(out,
              "<line class=\"readerror\" x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\"><title>%s "
              "failed reading (line %d)</title></line>\n",
              x, CHART_BOTTOM, x, CHART_BOTTOM - 10, clock, e.line);
    }
  }

  // Legend.
  int ly = CHART_HEIGHT - 14;
  fprintf(out,
          "<path class=\"cmd ok\" d=\"M%d,%d l-5,-9 h10 z\"/><text x=\"%d\" y=\"%d\">command "
          "taken</text>\n"
          "<path class=\"cmd failed\" d=\"M%d,%d l-5,-9 h10 z\"/><text x=\"%d\" y=\"%d\">not "
          "taken</text>\n"
          "<path class=\"cmd ignored\" d=\"M%d,%d l-5,-9 h10 z\"/><text x=\"%d\" "
          "y=\"%d\">ignored (passive)</text>\n"
          "<line class=\"readerror\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/><text x=\"%d\" "
          "y=\"%d\">failed reading</text>\n"
          "<line class=\"run\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/><text x=\"%d\" "
          "y=\"%d\">program start</text>\n",
          CHART_LEFT + 5, ly + 3, CHART_LEFT + 14, ly, CHART_LEFT + 125, ly + 3, CHART_LEFT + 134,
          ly, CHART_LEFT + 225, ly + 3, CHART_LEFT + 234, ly, CHART_LEFT + 365, ly + 2,
          CHART_LEFT + 365, ly - 8, CHART_LEFT + 374, ly, CHART_LEFT + 485, ly + 2,
          CHART_LEFT + 485, ly - 8, CHART_LEFT + 494, ly);
  fprintf(out, "</svg>\n");
  return ferror(out) == 0;
}
