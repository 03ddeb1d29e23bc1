// logchart: quorvel.log as an SVG chart, and a replay of its temperatures
// through the smart-mode table of a settings file.
#include <stdio.h>
#include <string.h>

#include "tools/logchart/logread.h"
#include "tools/logchart/replay.h"
#include "tools/logchart/svgchart.h"

static const char kUsage[] =
    "usage: logchart [-o chart.svg] [-r quorvel.ini] [quorvel.log]\n"
    "  Reads the log (default quorvel.log) and writes the chart (default quorvel.svg;\n"
    "  with -r only when -o is given). -r replays the logged temperatures through the\n"
    "  smart-mode table and ignored sensors of that settings file and lists where its\n"
    "  commands would have differed, after the program's notes on that file.\n";

int main(int argc, char** argv) {
  const char* log_path = "quorvel.log";
  const char* svg_path = NULL;
  const char* ini_path = NULL;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      svg_path = argv[++i];
    } else if (strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
      ini_path = argv[++i];
    } else if (argv[i][0] == '-') {
      fputs(kUsage, stderr);
      return 2;
    } else {
      log_path = argv[i];
    }
  }
  if (svg_path == NULL && ini_path == NULL) svg_path = "quorvel.svg";

  FILE* log = fopen(log_path, "rb");
  if (log == NULL) {
    fprintf(stderr, "logchart: cannot open %s\n", log_path);
    return 1;
  }
  LogData data;
  ReadLog(log, &data);
  fclose(log);
  ResolveTimes(&data);
  fprintf(stderr, "%s: %d lines, %d runs, %d lines skipped", log_path, data.lines, data.runs,
          data.unparsed);
  if (data.unparsed) fprintf(stderr, " (the first is line %d)", data.first_unparsed);
  if (data.backwards) fprintf(stderr, ", %d lines earlier than the one before", data.backwards);
  fprintf(stderr, "\n");

  if (svg_path != NULL) {
    FILE* svg = fopen(svg_path, "wb");
    if (svg == NULL) {
      fprintf(stderr, "logchart: cannot write %s\n", svg_path);
      return 1;
    }
    int ok = WriteSvgChart(data, svg);
    if (fclose(svg) != 0 || !ok) {
      fprintf(stderr, "logchart: cannot write %s\n", svg_path);
      return 1;
    }
    fprintf(stderr, "chart: %s\n", svg_path);
  }

  if (ini_path != NULL) {
    FILE* ini = fopen(ini_path, "r");
    if (ini == NULL) {
      fprintf(stderr, "logchart: cannot open %s\n", ini_path);
      return 1;
    }
    Settings settings;
    SettingsNotes notes;
    int whole = ReadReplaySettings(ini, &settings, &notes);
    fclose(ini);
    if (!whole) {
      fprintf(stderr, "logchart: cannot read %s\n", ini_path);
      return 1;
    }
    // The program's own words, as its log would have them.
    fprintf(stderr, "%s: %d notes\n", ini_path, WriteSettingsNotes(notes, stdout));
    ReplaySummary summary;
    ReplayLog(data, settings, stdout, &summary);
  }
  return 0;
}
