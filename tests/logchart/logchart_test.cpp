// The log chart and replay: reading the program's log lines, the time line,
// the chart of a recorded demo log and the replay of a log whose outcome is
// worked out by hand.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/logchart/logread.h"
#include "tools/logchart/replay.h"
#include "tools/logchart/svgchart.h"

namespace {

struct LineCase {
  const char* text;
  LogKind kind;
  int time_of_day;  // -1: not looked at
  int fan_or_level;
  int max_temp;
  CommandReason reason;
  CommandOutcome outcome;
};

const int H = 3600, M = 60;

TEST(LogRead, EveryLineOfTheProgramHasItsKind) {
  const LineCase cases[] = {
      {"", LogBlank, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22] 当前配置:", LogRunStart, 2 * H + 19 * M + 22, 0, 0, ReasonOther,
       OutcomeUnknown},
      {"[2026/12/21 02:19:22]   激活= 2, 周期= 1, 风扇滴声= 440 50, 最大读取错误= 10", LogEcho, -1,
       0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22] 风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无)",
       LogSample, -1, 0x80, 43, ReasonOther, OutcomeUnknown},
      // A hand-back's copy of the last verified reading, with its own time.
      {"[2026/12/21 02:20:40] 风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无) (读于 "
       "2026/12/21 02:19:22)",
       LogSample, -1, 0x80, 43, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:20:40] 风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无) (读于 "
       "2026/12/21 02:19:22",
       LogUnparsed, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22] 智能: 设置风扇控制到 0x00, 结果: OK", LogCommand, -1, 0x00, 0,
       ReasonSmart, OutcomeOk},
      {"[4.3.07 13:05:09] 模式切换: 设置风扇控制到 0x80, 结果: 无法设定风扇状态!!!!", LogCommand,
       13 * H + 5 * M + 9, 0x80, 0, ReasonModeSwitch, OutcomeFailed},
      {"[4.3.07 13:05:09] Manual: 设置风扇控制到 0x100, 结果: 命令已忽略 (被动模式)", LogCommand,
       -1, 0x100, 0, ReasonManual, OutcomeIgnored},
      {"[4.3.07 13:05:09] Max. Errors: 设置风扇控制到 0x80, 结果: OK", LogCommand, -1, 0x80, 0,
       ReasonMaxErrors, OutcomeOk},
      {"[4.3.07 13:05:09] 关闭时: 设置风扇控制到 0x80, 结果: OK", LogCommand, -1, 0x80, 0,
       ReasonClose, OutcomeOk},
      {"[4.3.07 13:05:09] Warning: Can't read Status (possible conflict with other software)",
       LogReadError, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[4.3.07 13:05:09] 临界温度", LogOther, -1, 0, 0, ReasonOther, OutcomeUnknown},
      // 12-hour clocks, the half of the day before or after the time.
      {"[2007/3/4 下午 1:05:09] 当前配置:", LogRunStart, 13 * H + 5 * M + 9, 0, 0, ReasonOther,
       OutcomeUnknown},
      {"[3/4/2007 12:00:01 AM] 当前配置:", LogRunStart, 1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[3/4/2007 9:05 PM] 当前配置:", LogRunStart, 21 * H + 5 * M, 0, 0, ReasonOther,
       OutcomeUnknown},
      // What does not read is skipped.
      {"风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无)", LogUnparsed, -1, 0, 0,
       ReasonOther, OutcomeUnknown},
      {"[2026/12/21] 当前配置:", LogUnparsed, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 25:00:00] 当前配置:", LogUnparsed, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22 当前配置:", LogUnparsed, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22] 风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40)",
       LogUnparsed, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22] 风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无 50)",
       LogUnparsed, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22] 风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 -- 31 无 34 35 40 无)",
       LogUnparsed, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22] 风扇: 0x180 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无)",
       LogUnparsed, -1, 0, 0, ReasonOther, OutcomeUnknown},
      {"[2026/12/21 02:19:22] 智能: 设置风扇控制到 0x, 结果: OK", LogUnparsed, -1, 0, 0,
       ReasonOther, OutcomeUnknown},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    LogEvent e;
    e.line = 7;
    e.run = 2;
    ASSERT_EQ(c.kind, ParseLogLine(c.text, &e));
    EXPECT_EQ(7, e.line);
    EXPECT_EQ(2, e.run);
    if (c.time_of_day >= 0) {
      EXPECT_EQ(c.time_of_day, e.time_of_day);
    }
    if (c.kind == LogSample) {
      EXPECT_EQ(c.fan_or_level, e.fan);
      EXPECT_EQ(c.max_temp, e.max_temp);
      const uint8_t temps[SENSOR_COUNT] = {43, 38, 40, 41, 32, 0x80, 31, 0x80, 34, 35, 40, 0x80};
      EXPECT_EQ(0, memcmp(temps, e.temps, sizeof temps));
      EXPECT_EQ(strstr(c.text, "(读于 ") != NULL, e.repeated != 0);
    }
    if (c.kind == LogCommand) {
      EXPECT_EQ(c.fan_or_level, e.level);
      EXPECT_EQ(c.reason, e.reason);
      EXPECT_EQ(c.outcome, e.outcome);
    }
  }
}

// A newer EC's eight sensors, a second fan's tail and the watch-only reason:
// the reading's fan byte and temperatures as ever, the rest absent.
TEST(LogRead, ReadingsOfEightSensorsAndTwoFans) {
  const struct {
    const char* text;
    LogKind kind;
    int max_temp;
    uint8_t temps[SENSOR_COUNT];
  } cases[] = {
      {"[2026/12/21 02:19:22] 风扇: 0x03 / 最高: 57℃ (57 38 40 41 32 无 31 无)",
       LogSample,
       57,
       {57, 38, 40, 41, 32, 0x80, 31, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {"[2026/12/21 02:19:22] 风扇: 0x03 / 最高: 57℃ (57 38 40 41 32 无 31 无) / 风扇2: 0x03, "
       "1300 RPM",
       LogSample,
       57,
       {57, 38, 40, 41, 32, 0x80, 31, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {"[2026/12/21 02:19:22] 风扇: 0x07 / 最高: 86℃ (86 38 40 41 32 无 31 无) / 风扇2: 0x07, "
       "4300 RPM 过热保护",
       LogSample,
       86,
       {86, 38, 40, 41, 32, 0x80, 31, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {"[2026/12/21 02:19:22] 风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无) | "
       "只监视: 按机器标识不是 ThinkPad",
       LogSample,
       43,
       {43, 38, 40, 41, 32, 0x80, 31, 0x80, 34, 35, 40, 0x80}},
      {"[2026/12/21 02:19:22] 风扇: 0x03 / 最高: 57℃ (57 38 40 41 32 无 31)", LogUnparsed, 0, {}},
      {"[2026/12/21 02:19:22] 风扇: 0x03 / 最高: 57℃ (57 38 40 41 32 无 31 无) 风扇2",
       LogUnparsed,
       0,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LogEvent e;
    ASSERT_EQ(c.kind, ParseLogLine(c.text, &e));
    if (c.kind != LogSample) continue;
    EXPECT_EQ(c.max_temp, e.max_temp);
    EXPECT_EQ(0, memcmp(c.temps, e.temps, sizeof c.temps));
  }
}

LogData Read(const std::string& text) {
  FILE* f = tmpfile();
  fwrite(text.data(), 1, text.size(), f);
  rewind(f);
  LogData data;
  ReadLog(f, &data);
  fclose(f);
  ResolveTimes(&data);
  return data;
}

std::vector<int64_t> Seconds(const LogData& data) {
  std::vector<int64_t> s;
  for (const LogEvent& e : data.events) s.push_back(e.seconds);
  return s;
}

TEST(LogRead, TimeRunsOnAcrossMidnightAndInTheDateOrderTheLogTells) {
  const struct {
    const char* name;
    std::string log;
    std::vector<int64_t> seconds;
  } cases[] = {
      {"year first",
       "[2026/12/31 23:59:50] x\r\n[2027/1/1 0:00:10] x\r\n[2027/1/3 0:00:10] x\r\n",
       {0, 20, 2 * 86400 + 20}},
      {"day first, told by a day above 12",
       "[31.1.27 23:00:00] x\r\n[1.2.27 1:00:00] x\r\n[13.2.27 1:00:00] x\r\n",
       {0, 2 * H, 12 * 86400 + 2 * H}},
      {"month first, told by a day above 12",
       "[1/31/2027 23:00:00] x\r\n[2/1/2027 1:00:00] x\r\n[2/13/2027 1:00:00] x\r\n",
       {0, 2 * H, 12 * 86400 + 2 * H}},
      {"never told: month first with slashes",
       "[1/2/2027 0:00:00] x\r\n[2/2/2027 0:00:00] x\r\n",
       {0, 31 * 86400}},
      {"never told: day first with dots",
       "[1.2.2027 0:00:00] x\r\n[2.2.2027 0:00:00] x\r\n",
       {0, 86400}},
      {"no date: a time that goes back is the next day",
       "[Mon 23:59:50] x\r\n[Tue 0:00:10] x\r\n[Tue 0:00:20] x\r\n",
       {0, 20, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogData data = Read(c.log);
    EXPECT_EQ(c.seconds, Seconds(data));
    EXPECT_EQ(0, data.backwards);
  }
  // A clock set back is kept where it stands, and counted.
  LogData back = Read("[2027/1/1 10:00:00] x\r\n[2027/1/1 9:59:00] x\r\n");
  EXPECT_EQ((std::vector<int64_t>{0, -60}), Seconds(back));
  EXPECT_EQ(1, back.backwards);
}

TEST(LogRead, CountsRunsAndSkipsWhatDoesNotRead) {
  std::string log =
      "[2027/1/1 10:00:00] stray line before the first run\r\n"
      "garbage\r\n"
      "[2027/1/1 10:00:01] 当前配置:\r\n"
      "\r\n" +
      std::string(3000, 'x') +
      "\r\n"
      "[2027/1/1 10:00:02] 当前配置:\r\n"
      "[2027/1/1 10:00:03] Warning: Can't read Status (possible conflict with other software)\r\n"
      "[2027/1/1 10:00:04] 智能: 设置风扇控制到 0x03, 结果: OK";  // no line end at the end
  LogData data = Read(log);
  EXPECT_EQ(8, data.lines);
  EXPECT_EQ(2, data.unparsed);
  EXPECT_EQ(2, data.first_unparsed);
  EXPECT_EQ(2, data.runs);
  ASSERT_EQ(5u, data.events.size());
  const int runs[] = {0, 1, 2, 2, 2};
  const LogKind kinds[] = {LogOther, LogRunStart, LogRunStart, LogReadError, LogCommand};
  const int lines[] = {1, 3, 6, 7, 8};
  for (size_t i = 0; i < data.events.size(); i++) {
    EXPECT_EQ(runs[i], data.events[i].run) << i;
    EXPECT_EQ(kinds[i], data.events[i].kind) << i;
    // The long line counts as one, its pieces are not lines of their own.
    EXPECT_EQ(lines[i], data.events[i].line) << i;
  }
}

std::string ReadFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == NULL) return "";
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  fclose(f);
  return text;
}

// Every number of attribute `name` of the elements that start with `head`.
std::vector<std::vector<double>> Attributes(const std::string& svg, const std::string& head,
                                            const std::vector<std::string>& names) {
  std::vector<std::vector<double>> found;
  for (size_t at = svg.find(head); at != std::string::npos; at = svg.find(head, at + 1)) {
    std::string element = svg.substr(at, svg.find('>', at) - at);
    std::vector<double> values;
    for (const std::string& name : names) {
      size_t v = element.find(" " + name + "=\"");
      values.push_back(v == std::string::npos ? -1 : atof(element.c_str() + v + name.size() + 3));
    }
    found.push_back(values);
  }
  return found;
}

std::string Chart(const LogData& data) {
  FILE* out = tmpfile();
  EXPECT_TRUE(WriteSvgChart(data, out));
  long size = ftell(out);
  rewind(out);
  std::string svg(size, '\0');
  EXPECT_EQ((size_t)size, fread(&svg[0], 1, size, out));
  fclose(out);
  return svg;
}

// The points of each polyline of class `cls`, in the order of the chart.
std::vector<std::string> Polylines(const std::string& svg, const char* cls) {
  std::string head = std::string("<polyline class=\"") + cls + "\" points=\"";
  std::vector<std::string> lines;
  for (size_t at = svg.find(head); at != std::string::npos; at = svg.find(head, at + 1)) {
    size_t start = at + head.size();
    lines.push_back(svg.substr(start, svg.find('"', start) - start));
  }
  return lines;
}

int PointsOf(const std::string& points) {
  return points.empty() ? 0 : 1 + (int)std::count(points.begin(), points.end(), ' ');
}

// The demo's own log, recorded: six and a half minutes at cycle=1, two heat waves.
TEST(LogChart, PointsOfTheRecordedDemoLogAreItsLines) {
  std::string path = std::string(LOGCHART_FIXTURES) + "/demo.log";
  std::string log = ReadFile(path);
  ASSERT_FALSE(log.empty()) << path;

  // The expected points, read from the file here with nothing of the tool.
  struct Point {
    int seconds, temp, fan;
  };
  std::vector<Point> samples;
  std::vector<int> command_levels;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    std::string line = log.substr(start, end - start);
    start = end + 2;
    int y, mo, d, h, mi, s, fan, level;
    if (sscanf(line.c_str(), "[%d/%d/%d %d:%d:%d]", &y, &mo, &d, &h, &mi, &s) != 6) continue;
    const char* body = strstr(line.c_str(), "] ") + 2;
    if (sscanf(body, "风扇: 0x%x", &fan) == 1) {
      samples.push_back({(d * 24 + h) * 3600 + mi * 60 + s,
                         atoi(strstr(body, "最高: ") + strlen("最高: ")), fan});
    } else if (const char* head = strstr(body, "设置风扇控制到 0x")) {
      ASSERT_EQ(1, sscanf(head + strlen("设置风扇控制到 0x"), "%x", &level));
      command_levels.push_back(level);
    }
  }
  ASSERT_EQ(19u, samples.size());

  LogData data = Read(log);
  EXPECT_EQ(0, data.unparsed);
  EXPECT_EQ(1, data.runs);
  std::string svg = Chart(data);

  // One dot a sample, in the log's order; x grows with the time and y falls
  // with the temperature, each by one scale for all points.
  auto dots = Attributes(svg, "<circle class=\"sample\"", {"cx", "cy"});
  ASSERT_EQ(samples.size(), dots.size());
  const Point& a = samples.front();
  const Point& b = samples.back();
  ASSERT_NE(a.seconds, b.seconds);
  double per_second = (dots.back()[0] - dots.front()[0]) / (b.seconds - a.seconds);
  EXPECT_GT(per_second, 0);
  size_t other = 1;
  while (other < samples.size() && samples[other].temp == a.temp) other++;
  ASSERT_LT(other, samples.size());
  double per_degree = (dots[other][1] - dots[0][1]) / (samples[other].temp - a.temp);
  EXPECT_LT(per_degree, 0);
  for (size_t i = 0; i < samples.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(dots[0][0] + per_second * (samples[i].seconds - a.seconds), dots[i][0], 0.11);
    EXPECT_NEAR(dots[0][1] + per_degree * (samples[i].temp - a.temp), dots[i][1], 0.11);
    EXPECT_GE(dots[i][0], CHART_LEFT);
    EXPECT_LE(dots[i][0], CHART_RIGHT);
    EXPECT_GE(dots[i][1], CHART_TOP);
    EXPECT_LE(dots[i][1], CHART_BOTTOM);
  }
  // The lines through them hold the same points, broken where the log has
  // no reading for more than a minute and a cycle (at 02:21:13 and 02:24:13,
  // 98 s each).
  std::vector<std::string> lines = Polylines(svg, "temp");
  ASSERT_EQ(3u, lines.size());
  std::string points = lines[0] + " " + lines[1] + " " + lines[2];
  std::string expected;
  for (const auto& dot : dots) {
    char pair[64];
    snprintf(pair, sizeof pair, "%s%.1f,%.1f", expected.empty() ? "" : " ", dot[0], dot[1]);
    expected += pair;
  }
  EXPECT_EQ(expected, points);
  EXPECT_EQ(9, PointsOf(lines[0]));  // up to 02:21:13

  // One mark a command, at the level it asked for; the demo's EC takes all.
  auto marks = Attributes(svg, "<path class=\"cmd ok\" d=\"M", {});
  EXPECT_EQ(command_levels.size() + 1, marks.size());  // and the legend's
  EXPECT_EQ(1u, Attributes(svg, "<path class=\"cmd failed\"", {}).size());
  for (size_t i = 0; i < command_levels.size(); i++) {
    char title[32];
    snprintf(title, sizeof title, "smart: 0x%02x ok", command_levels[i]);
    EXPECT_NE(std::string::npos, svg.find(title)) << title;
  }
}

// A hand-made run with the default table: each sample with the command the
// program gave, CPU the hottest sensor and APS eight below it.
struct Step {
  const char* time;
  int fan, cpu, program;
};
const Step kRun[] = {
    {"2027/1/5 23:59:52", 0x80, 43, 0x00},  // take-over from BIOS mode
    {"2027/1/5 23:59:58", 0x00, 55, 0x03}, {"2027/1/6 0:00:04", 0x03, 60, 0x05},
    {"2027/1/6 0:00:10", 0x05, 65, 0x07},  {"2027/1/6 0:00:16", 0x07, 70, 0x80},
    {"2027/1/6 0:00:30", 0x80, 65, 0x07},  {"2027/1/6 0:00:40", 0x07, 60, 0x05},
    {"2027/1/6 0:00:50", 0x05, 50, 0x00},
};

std::string KnownLog() {
  std::string log =
      "[2027/1/5 23:59:50] 当前配置:\r\n"
      "[2027/1/5 23:59:50]   等级= 50℃ -> 0,  55℃ -> 3,  60℃ -> 5,  65℃ -> 7,  70℃ -> 0x80\r\n"
      "\r\n";
  char line[256];
  for (const Step& s : kRun) {
    snprintf(line, sizeof line,
             "[%s] 风扇: 0x%02x / 最高: %d℃ (%d %d 40 41 32 无 31 无 34 35 40 无)\r\n", s.time,
             s.fan, s.cpu, s.cpu, s.cpu - 8);
    log += line;
    snprintf(line, sizeof line, "[%s] 智能: 设置风扇控制到 0x%02x, 结果: OK\r\n", s.time,
             s.program);
    log += line;
  }
  // The exit repeats the last sample's status line: not a decision. The next
  // run starts from BIOS as the previous mode again, so smart mode takes over
  // the firmware's fan at 72 C by commanding 0x80 (lines 22 to 24).
  log +=
      "[2027/1/6 0:01:00] 风扇: 0x00 / 最高: 50℃ (50 42 40 41 32 无 31 无 34 35 40 无)\r\n"
      "[2027/1/6 0:01:00] 关闭时: 设置风扇控制到 0x80, 结果: OK\r\n"
      "[2027/1/6 0:02:00] 当前配置:\r\n"
      "[2027/1/6 0:02:00] 风扇: 0x80 / 最高: 72℃ (72 64 40 41 32 无 31 无 34 35 40 无)\r\n"
      "[2027/1/6 0:02:00] 智能: 设置风扇控制到 0x80, 结果: OK\r\n";
  return log;
}

ReplaySummary Replay(const LogData& data, const char* ini, std::string* report) {
  FILE* f = tmpfile();
  fputs(ini, f);
  rewind(f);
  Settings settings;
  EXPECT_TRUE(ReadReplaySettings(f, &settings));
  fclose(f);
  FILE* out = tmpfile();
  ReplaySummary summary;
  ReplayLog(data, settings, out, &summary);
  long size = ftell(out);
  rewind(out);
  report->assign(size, '\0');
  EXPECT_EQ((size_t)size, fread(&(*report)[0], 1, size, out));
  fclose(out);
  return summary;
}

// The lines of the report that name a log line.
std::vector<std::string> Differences(const std::string& report) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    std::string row = report.substr(start, end - start);
    if (!row.empty() && (row[0] == ' ' || (row[0] >= '0' && row[0] <= '9')) &&
        row.find("smart-mode samples") == std::string::npos) {
      size_t first = row.find_first_not_of(' ');
      std::string squeezed;
      for (size_t i = first; i < row.size(); i++)
        if (row[i] != ' ' || (squeezed.size() && squeezed.back() != ' ')) squeezed += row[i];
      rows.push_back(squeezed);
    }
    start = end + 1;
  }
  return rows;
}

TEST(LogReplay, TheProgramsOwnTableReproducesEveryDecision) {
  LogData data = Read(KnownLog());
  ASSERT_EQ(0, data.unparsed);
  std::string report;
  ReplaySummary s = Replay(data, "# the defaults\r\n", &report);
  EXPECT_EQ(9, s.decisions);
  EXPECT_EQ(0, s.differences);
  EXPECT_EQ(1, s.other_modes);
  EXPECT_TRUE(Differences(report).empty()) << report;
  // The same table written out, and the recorded demo with its own file.
  s = Replay(data, "level=50 0\nlevel=55 3\nlevel=60 5\nlevel=65 7\nlevel=70 128\n", &report);
  EXPECT_EQ(0, s.differences) << report;
  LogData demo = Read(ReadFile(std::string(LOGCHART_FIXTURES) + "/demo.log"));
  std::string ini = ReadFile(std::string(QUORVEL_SOURCE) + "/scripts/demo/quorvel.ini");
  ASSERT_FALSE(ini.empty());
  s = Replay(demo, ini.c_str(), &report);
  EXPECT_EQ(19, s.decisions);
  EXPECT_EQ(0, s.differences) << report;
}

// The replayed file gets the notes the program would log of it, word for
// word, the labels checked against the program's sensors.
TEST(LogReplay, PrintsTheProgramsNotesOnTheSettingsFile) {
  const struct {
    const char* ini;
    std::string printed;
  } cases[] = {
      {"# the defaults\r\nlevel=50 0\r\nIgnoreSensors=BAT\r\n", ""},
      {"\xEF\xBB\xBF"
       "fanbeep=0\r\nlevel=60,5\r\nIgnoreSensors=cpu,PCI\r\n",
       "  quorvel.ini 第 1 行: UTF-8 字节顺序标记, 已跳过\n"
       "  quorvel.ini 第 1 行: 缺少第 2 个数字, 读作 风扇滴声= 0 50: fanbeep=0\n"
       "  quorvel.ini 第 2 行: 第 1 个数字后是 \",\", 不是空格, 读作 第 1 步 60℃ -> 0: "
       "level=60,5\n"
       "  quorvel.ini 第 3 行: 忽略感应器中的 \"cpu\" 不匹配任何感应器 (标签区分大小写: 应写作 "
       "\"CPU\")\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    FILE* f = tmpfile();
    fputs(c.ini, f);
    rewind(f);
    Settings settings;
    SettingsNotes notes;
    EXPECT_EQ(1, ReadReplaySettings(f, &settings, &notes));
    fclose(f);
    FILE* out = tmpfile();
    int lines = WriteSettingsNotes(notes, out);
    long size = ftell(out);
    rewind(out);
    std::string printed(size, '\0');
    EXPECT_EQ((size_t)size, fread(&printed[0], 1, size, out));
    fclose(out);
    EXPECT_EQ(c.printed, printed);
    EXPECT_EQ(std::count(c.printed.begin(), c.printed.end(), '\n'), lines);
  }
}

TEST(LogReplay, AnotherTableOrIgnoredSensorShowsWhereItsCommandsDiffer) {
  LogData data = Read(KnownLog());
  // Rows: line, time, highest, fan byte, the program's command, the replay's.
  const struct {
    const char* ini;
    int differences;
    std::vector<std::string> rows;
  } cases[] = {
      {"level=50 0\nlevel=60 5\nlevel=70 128\n",
       3,
       {"6 23:59:58 55 C 0x00 0x03 none", "10 00:00:10 65 C 0x05 0x07 none",
        "14 00:00:30 65 C 0x80 0x07 none"}},
      {"IgnoreSensors=CPU\n",
       7,
       {"6 23:59:58 47 C 0x00 0x03 none", "8 00:00:04 52 C 0x03 0x05 none",
        "10 00:00:10 57 C 0x05 0x07 none", "12 00:00:16 62 C 0x07 0x80 none",
        "14 00:00:30 57 C 0x80 0x07 0x05", "16 00:00:40 52 C 0x07 0x05 0x03",
        "23 00:02:00 64 C 0x80 0x80 0x05"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    std::string report;
    ReplaySummary s = Replay(data, c.ini, &report);
    EXPECT_EQ(9, s.decisions);
    EXPECT_EQ(c.differences, s.differences);
    EXPECT_EQ(c.rows, Differences(report)) << report;
  }
}

TEST(LogReplay, SamplesWhileTheCriticalTemperatureHoldsTheFanAreNotTheTables) {
  // Smart mode takes over, 86 C brings the override, 80 and 74 hold it, the
  // second reading below 75 ends it and the table rises from 7 to 0x80.
  LogData data = Read(
      "[2027/1/6 0:00:00] 当前配置:\r\n"
      "[2027/1/6 0:00:01] 风扇: 0x80 / 最高: 43℃ (43 35 40 41 32 无 31 无 34 35 40 无)\r\n"
      "[2027/1/6 0:00:01] 智能: 设置风扇控制到 0x00, 结果: OK\r\n"
      "[2027/1/6 0:00:02] 风扇: 0x00 / 最高: 86℃ (86 35 40 41 32 无 31 无 34 35 40 无) 过热保护\r\n"
      "[2027/1/6 0:00:02] 过热保护: 设置风扇控制到 0x07, 结果: OK\r\n"
      "[2027/1/6 0:00:07] 风扇: 0x07 / 最高: 80℃ (80 35 40 41 32 无 31 无 34 35 40 无) 过热保护\r\n"
      "[2027/1/6 0:00:12] 风扇: 0x07 / 最高: 74℃ (74 35 40 41 32 无 31 无 34 35 40 无) 过热保护\r\n"
      "[2027/1/6 0:00:17] 过热保护结束: 最高温度连续 2 次低于 75℃\r\n"
      "[2027/1/6 0:00:17] 风扇: 0x07 / 最高: 72℃ (72 35 40 41 32 无 31 无 34 35 40 无)\r\n"
      "[2027/1/6 0:00:17] 智能: 设置风扇控制到 0x80, 结果: OK\r\n");
  std::string report;
  ReplaySummary s = Replay(data, "# the defaults\r\n", &report);
  EXPECT_EQ(2, s.decisions);
  EXPECT_EQ(0, s.differences) << report;
  EXPECT_EQ(3, s.other_modes);
  // Without the override the table would have handed the fan back at once.
  s = Replay(data, "CriticalTemp=0\r\n", &report);
  EXPECT_EQ(2, s.differences) << report;
  EXPECT_EQ((std::vector<std::string>{"6 00:00:07 80 C 0x07 none 0x80",
                                      "7 00:00:12 74 C 0x07 none 0x80"}),
            Differences(report));
}

// A log whose readings came every 30 s, then none for 90 s; one with the
// interval off; one at the default, which its echo does not show. The lines
// break where no reading came for longer than the interval and a cycle.
TEST(LogChart, LinesBreakWhereTheLogHasNoReadingForLongerThanItsInterval) {
  std::string path = std::string(LOGCHART_FIXTURES) + "/readings.log";
  LogData data = Read(ReadFile(path));
  ASSERT_EQ(0, data.unparsed);
  ASSERT_EQ(3, data.runs);
  std::string svg = Chart(data);
  EXPECT_EQ(13u, Attributes(svg, "<circle class=\"sample\"", {}).size());
  // Run 1 at 30 s and a cycle of 5: 60 -> 150 breaks, 180 -> 215 (35 s)
  // holds, 215 -> 251 (36 s) breaks. Run 2: never. Run 3 at 60 s: 65 s
  // holds, 66 s breaks.
  std::vector<int> temp, fan;
  for (const std::string& line : Polylines(svg, "temp")) temp.push_back(PointsOf(line));
  EXPECT_EQ((std::vector<int>{3, 3, 1, 3, 2, 1}), temp);
  // The fan byte, the same all along, restarts at each break.
  for (const std::string& line : Polylines(svg, "fan")) fan.push_back(PointsOf(line));
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1}), fan);
}

TEST(LogChart, EachRunItsOwnLinesAndNoDotForTheExitsRepeatedReading) {
  std::string svg = Chart(Read(KnownLog()));
  EXPECT_EQ(9u, Attributes(svg, "<circle class=\"sample\"", {}).size());
  EXPECT_EQ(2u, Attributes(svg, "<polyline class=\"temp\"", {}).size());
  EXPECT_EQ(2u, Attributes(svg, "<polyline class=\"fan\"", {}).size());
  EXPECT_EQ(2u + 1, Attributes(svg, "<line class=\"run\"", {}).size());  // and the legend's
  EXPECT_EQ(10u + 1, Attributes(svg, "<path class=\"cmd ok\"", {}).size());
  EXPECT_NE(std::string::npos, svg.find("exit: 0x80 ok (line 21)"));
}

}  // namespace

namespace {

// A hand-back before sleep logs the last verified reading with the time it
// was read: no new reading, so neither a dot of the chart nor a decision to
// replay, whatever command follows it.
TEST(LogChart, AHandBacksCopyOfTheLastReadingIsNeitherChartedNorReplayed) {
  const std::string copy =
      "[2027/1/6 0:03:00] 风扇: 0x80 / 最高: 72℃ (72 64 40 41 32 无 31 无 34 35 40 无) (读于 "
      "2027/1/6 0:02:00)\r\n"
      "[2027/1/6 0:03:00] 睡眠前: 设置风扇控制到 0x80, 结果: OK\r\n";
  LogData plain = Read(KnownLog());
  LogData with = Read(KnownLog() + copy);
  EXPECT_EQ(0, with.unparsed);
  std::string svg = Chart(with);
  EXPECT_EQ(Attributes(Chart(plain), "<circle class=\"sample\"", {}).size(),
            Attributes(svg, "<circle class=\"sample\"", {}).size());
  std::string report;
  ReplaySummary a = Replay(plain, "level=50 0\n", &report);
  ReplaySummary b = Replay(with, "level=50 0\n", &report);
  EXPECT_EQ(a.decisions, b.decisions);
  EXPECT_EQ(a.other_modes + 1, b.other_modes);
}

}  // namespace
