#include "settings/settingsparser.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings_support.h"

namespace {

// Reads `content` as a settings file; returns ReadSettingsFile's result.
int Read(const std::string& content, Settings& settings, RefusedValues* refused = nullptr) {
  FILE* file = tmpfile();
  EXPECT_NE(nullptr, file);
  if (file == NULL) return -1;
  fwrite(content.data(), 1, content.size(), file);
  rewind(file);
  int result = ReadSettingsFile(settings, file, NULL, refused);
  fclose(file);
  return result;
}

void SetTable(Settings& f, std::vector<LevelStep> steps) {
  for (size_t i = 0; i < steps.size(); ++i) f.level_table[i] = steps[i];
}

void SetIgnore(Settings& f, const char* text) {
  snprintf(f.ignore_sensors, sizeof f.ignore_sensors, "%s", text);
}

struct Case {
  const char* file;
  std::function<void(Settings&)> expect;  // applied to the defaults
};

TEST(SettingsReader, LinesToFields) {
  const Case cases[] = {
      {"", [](Settings&) {}},
      {"# only\n/ comments\n; here\n\n#active=1\n/cycle=9\n;level=1 1\n", [](Settings&) {}},
      {"active=1\n", [](Settings& f) { f.active = 1; }},
      {"active=1 # on\n", [](Settings& f) { f.active = 1; }},
      {" active=1\nactive =1\nactivex=1\n", [](Settings&) {}},
      {"ACTIVE=2\nactive=1\nactive=-3\n", [](Settings& f) { f.active = -3; }},
      {"cycle=0\n", [](Settings& f) { f.cycle = 0; }},
      {"cycle=abc\n", [](Settings& f) { f.cycle = 0; }},
      {"cycle=  +12s\n", [](Settings& f) { f.cycle = 12; }},
      {"fanbeep=1000\n", [](Settings& f) { f.beep_freq = 1000; }},
      {"fanbeep=0 0\n", [](Settings& f) { f.beep_freq = f.beep_duration = 0; }},
      {"fanbeep=x 7\n", [](Settings&) {}},
      {"iconlevels=1 2\n", [](Settings& f) { f.icon_levels[0] = 1, f.icon_levels[1] = 2; }},
      {"IconLevels=55 65 75\n",
       [](Settings& f) { f.icon_levels[0] = 55, f.icon_levels[1] = 65, f.icon_levels[2] = 75; }},
      {"minimizetosystray=1\nStartMinimized=2\nMINIMIZEONCLOSE=3\nMaxReadErrors=4\n",
       [](Settings& f) {
         f.minimize_to_tray = 1, f.start_minimized = 2, f.minimize_on_close = 3;
         f.max_read_errors = 4;
       }},
      {"IgnoreSensors=BAT ; battery\n", [](Settings& f) { SetIgnore(f, "BAT;battery"); }},
      {"ignoresensors= BAT,\tPCI\r\n", [](Settings& f) { SetIgnore(f, "BAT,PCI"); }},
      {"IgnoreSensors=CPU\nIgnoreSensors=\n", [](Settings&) {}},
      {"ShareEcMutex=0\n", [](Settings& f) { f.share_ec_mutex = 0; }},
      {"sharEECmutex=2\nShareEcMutex =0\n", [](Settings& f) { f.share_ec_mutex = 2; }},
      // The table is replaced from its first entry and ended by (-1, 128).
      {"level=60 3\n",
       [](Settings& f) {
         SetTable(f, {{60, 3}, {-1, 128}});
       }},
      {"level=70 0x80\n",
       [](Settings& f) {
         SetTable(f, {{70, 0}, {-1, 128}});
       }},
      {"LEVEL=50 0\nLevel=70 128\n",
       [](Settings& f) {
         SetTable(f, {{50, 0}, {70, 128}, {-1, 128}});
       }},
      // Unread numbers keep what the slot held.
      {"level=52\nlevel=x\n",
       [](Settings& f) {
         SetTable(f, {{52, 0}, {55, 3}, {-1, 128}});
       }},
      // A sixth line without numbers keeps the constructor's end marker.
      {"level=1 1\nlevel=2 2\nlevel=3 3\nlevel=4 4\nlevel=5 5\nlevel=\n",
       [](Settings& f) {
         SetTable(f, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {-1, 0}, {-1, 128}});
       }},
      {"level =50 0\n level=50 0\n", [](Settings&) {}},
      // Ranged keys: read as atoi reads them; outside the range, or without
      // digits, the default, not an earlier line's value.
      {"CriticalTemp=90\n", [](Settings& f) { f.critical_temp = 90; }},
      {"criticaltemp=0\nCRITICALHYSTERESIS=60\n",
       [](Settings& f) { f.critical_temp = 0, f.critical_hysteresis = 60; }},
      {"CriticalTemp=127 # top\nCriticalHysteresis= +1\n",
       [](Settings& f) { f.critical_temp = 127, f.critical_hysteresis = 1; }},
      {"CriticalTemp=90\nCriticalTemp=128\n", [](Settings&) {}},
      {"CriticalTemp=90\nCriticalTemp=-1\n", [](Settings&) {}},
      {"CriticalTemp=90\nCriticalTemp=abc\n", [](Settings&) {}},
      {"CriticalTemp=90\nCriticalTemp=\n", [](Settings&) {}},
      {"CriticalTemp=90\nCriticalTemp=4294967386\n", [](Settings&) {}},
      {"CriticalHysteresis=5\nCriticalHysteresis=0\n", [](Settings&) {}},
      {"CriticalHysteresis=5\nCriticalHysteresis=61\n", [](Settings&) {}},
      {"CriticalTemp=200\nCriticalTemp=70\n", [](Settings& f) { f.critical_temp = 70; }},
      {" CriticalTemp=90\nCriticalTemp =90\nCriticalTempX=90\n", [](Settings&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Settings read = DefaultSettings(), expected = DefaultSettings();
    EXPECT_EQ(1, Read(c.file, read));
    c.expect(expected);
    EXPECT_TRUE(SameSettings(read, expected));
  }
}

TEST(SettingsReader, NoMoreThan31StepsAndTheEndMarkerInsideTheTable) {
  std::string file;
  for (int i = 0; i < 40; ++i) file += "level=" + std::to_string(100 + i) + " 1\n";
  file += "active=1\n";  // lines after the surplus still count
  Settings f = DefaultSettings();
  Read(file, f);
  for (int i = 0; i < LEVEL_TABLE_SIZE - 1; ++i) EXPECT_EQ(100 + i, f.level_table[i].temp);
  EXPECT_EQ(-1, f.level_table[31].temp);
  EXPECT_EQ(128, f.level_table[31].level);
  EXPECT_EQ(1, f.active);
}

TEST(SettingsReader, LongIgnoreSensorsKeepsWholeLabelsWithin255) {
  Settings f = DefaultSettings();
  std::string labels;
  for (int i = 0; i < 60; ++i) labels += "ABCD,";  // 300 characters
  Read("IgnoreSensors=" + labels + "\n", f);
  EXPECT_EQ(labels.substr(0, 254), f.ignore_sensors);  // 51 labels, no half one

  std::string exact = std::string(251, 'A') + ",BAT";  // 255: fits whole
  Read("IgnoreSensors=" + exact + "\n", f);
  EXPECT_EQ(exact, f.ignore_sensors);

  Read("IgnoreSensors=" + std::string(300, 'A') + "\n", f);  // no whole label fits
  EXPECT_STREQ("", f.ignore_sensors);
}

TEST(SettingsReader, ALineLongerThanTheBufferIsReadInPieces) {
  // 1023 bytes fill the first piece; the rest is a line of its own.
  Settings f = DefaultSettings();
  Read("#" + std::string(1022, 'c') + "active=1\ncycle=7\n", f);
  EXPECT_EQ(1, f.active);
  EXPECT_EQ(7, f.cycle);

  Settings g = DefaultSettings();
  Read("#" + std::string(1021, 'c') + "active=1\n", g);  // fits one piece
  EXPECT_EQ(0, g.active);
}

TEST(SettingsEcho, DefaultsByteForByte) {
  Settings f = DefaultSettings();
  std::vector<std::string> expected = {
      "当前配置:",
      "  激活= 0, 周期= 5, 风扇滴声= 440 50, 最大读取错误= 10",
      "  图标等级= 50 55 60, 忽略感应器= ",
      "  等级= 50℃ -> 0,  55℃ -> 3,  60℃ -> 5,  65℃ -> 7,  70℃ -> 0x80",
      "  临界温度= 85, 临界回差= 10",
      "  共享EC互斥= 1",
      "  端口驱动= auto",
      "",
  };
  EXPECT_EQ(expected, Echo(f));
  EXPECT_EQ('\xA1', Echo(f)[3][10]);  // the degree sign in code page 936
  EXPECT_EQ('\xE6', Echo(f)[3][11]);
}

TEST(SettingsEcho, ReadValuesAndShortTables) {
  Settings f = DefaultSettings();
  Read(
      "active=1\ncycle=3\nfanbeep=0 0\nMaxReadErrors=2\niconlevels=1 2 3\n"
      "IgnoreSensors=BAT,PCI\nlevel=60 3\nShareEcMutex=0\n",
      f);
  std::vector<std::string> echo = Echo(f);
  ASSERT_EQ(8u, echo.size());
  EXPECT_EQ("  激活= 1, 周期= 3, 风扇滴声= 0 0, 最大读取错误= 2", echo[1]);
  EXPECT_EQ("  图标等级= 1 2 3, 忽略感应器= BAT,PCI", echo[2]);
  EXPECT_EQ("  等级= 60℃ -> 3", echo[3]);
  EXPECT_EQ("  共享EC互斥= 0 (关闭)", echo[5]);

  f.level_table[0].temp = -1;
  EXPECT_EQ("  等级= ", Echo(f)[3]);
}

// The echo of `file` read over the defaults, with the values it refused;
// `read` (or NULL) gets the settings.
std::vector<std::string> EchoOfFile(const std::string& file, Settings* read = nullptr) {
  Settings f = DefaultSettings();
  RefusedValues refused;
  memset(&refused, 0, sizeof refused);
  Read(file, f, &refused);
  if (read) *read = f;
  return Echo(f, &refused);
}

TEST(SettingsEcho, RangedValuesAndWhatWasRefused) {
  struct EchoCase {
    const char* file;
    std::vector<std::string> lines;  // after the table line, before the sharing one
  } const cases[] = {
      {"CriticalTemp=90\nCriticalHysteresis=5\n", {"  临界温度= 90, 临界回差= 5"}},
      {"CriticalTemp=0\n", {"  临界温度= 0 (过热保护关闭), 临界回差= 10"}},
      {"CriticalTemp=200\nCriticalHysteresis=abc 1\n",
       {"  临界温度= 85, 临界回差= 10", "  CriticalTemp=200 无效 (0..127), 用默认值 85",
        "  CriticalHysteresis=abc 无效 (1..60), 用默认值 10"}},
      {"CriticalTemp=\r\n",
       {"  临界温度= 85, 临界回差= 10", "  CriticalTemp= 无效 (0..127), 用默认值 85"}},
      // The word is cut to 15 bytes, never inside a double-byte character.
      {"CriticalTemp=  -12345678901234567\n",
       {"  临界温度= 85, 临界回差= 10",
        "  CriticalTemp=-12345678901234 无效 (0..127), 用默认值 85"}},
      {"CriticalTemp=9999999999999温度\n",
       {"  临界温度= 85, 临界回差= 10",
        "  CriticalTemp=9999999999999温 无效 (0..127), 用默认值 85"}},
      {"CriticalTemp=99999999999999温\n",
       {"  临界温度= 85, 临界回差= 10",
        "  CriticalTemp=99999999999999 无效 (0..127), 用默认值 85"}},
      // A later line in range takes the note back.
      {"CriticalTemp=200\nCriticalTemp=86\n", {"  临界温度= 86, 临界回差= 10"}},
  };
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> echo = EchoOfFile(c.file);
    ASSERT_EQ(7 + c.lines.size(), echo.size());
    EXPECT_EQ(c.lines, std::vector<std::string>(echo.begin() + 4, echo.end() - 3));
    EXPECT_EQ("  共享EC互斥= 1", echo[echo.size() - 3]);
    EXPECT_EQ("", echo.back());
  }
}

// The port driver is one of three words, in any case; the echo says the
// word and, when the caller says, the driver it came to.
TEST(SettingsEcho, TheDriverIsAWordAndTheEchoSaysWhatItCameTo) {
  struct Case {
    const char* file;
    int32_t driver;
    const char* chosen;
    const char* echo;
    int notes;
  } const cases[] = {
      {"", 0, nullptr, "  端口驱动= auto", 0},
      {"Driver=winio\n", 1, "WinIo", "  端口驱动= winio (WinIo)", 0},
      {"DRIVER= PawnIO \r\n", 2, "PawnIO", "  端口驱动= pawnio (PawnIO)", 0},
      {"Driver=auto\n", 0, "PawnIO", "  端口驱动= auto (PawnIO)", 0},
      {"Driver=pawnio\nDriver=auto\n", 0, "", "  端口驱动= auto", 0},
      // Not a word of the three: the line is not used.
      {"Driver=pawnio\nDriver=pawn\n", 2, nullptr, "  端口驱动= pawnio", 1},
      {"Driver=winio2\n", 0, nullptr, "  端口驱动= auto", 1},
      {"Driver=1\n", 0, nullptr, "  端口驱动= auto", 1},
      {"Driver=\n", 0, nullptr, "  端口驱动= auto", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Settings f = DefaultSettings();
    SettingsNotes notes;
    ClearSettingsNotes(&notes);
    SettingsReader reader(f, &notes);
    std::string file = c.file;
    for (size_t start = 0; start < file.size();) {
      size_t end = file.find('\n', start);
      std::string line = file.substr(start, end - start + 1);
      reader.ReadLine(line.c_str());
      start = end + 1;
    }
    reader.Finish();
    EXPECT_EQ(c.driver, f.driver);
    ASSERT_EQ(c.notes, notes.total);
    if (c.notes) {
      EXPECT_EQ(NOTE_NOT_A_CHOICE, notes.note[0].kind);
    }
    std::vector<std::string> echo;
    EchoSettings(f, NULL, CollectEcho, &echo, c.chosen);
    ASSERT_EQ(8u, echo.size());
    EXPECT_EQ(c.echo, echo[6]);
  }
}

// The reading interval has a line of its own only when it is not the
// default, so a log of the defaults reads as before.
TEST(SettingsEcho, TheReadingIntervalOnlyWhenSet) {
  const struct {
    const char* file;
    int32_t value;
    std::vector<std::string> lines;  // after the sharing line
  } cases[] = {
      {"", 60, {}},
      {"LogReadings=60\n", 60, {}},
      {"LogReadings=300\n", 300, {"  读数记录间隔= 300"}},
      {"logreadings=0 # off\n", 0, {"  读数记录间隔= 0 (关闭)"}},
      {"LogReadings=86400\n", 86400, {"  读数记录间隔= 86400"}},
      {"LogReadings=30\nLogReadings=-1\n", 60, {"  LogReadings=-1 无效 (0..86400), 用默认值 60"}},
      {"LogReadings=86401\n", 60, {"  LogReadings=86401 无效 (0..86400), 用默认值 60"}},
      {"LogReadings=1m\n", 1, {"  读数记录间隔= 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Settings f;
    std::vector<std::string> echo = EchoOfFile(c.file, &f);
    EXPECT_EQ(c.value, f.log_readings);
    ASSERT_EQ(8 + c.lines.size(), echo.size());
    EXPECT_EQ("  共享EC互斥= 1", echo[5]);
    EXPECT_EQ(c.lines, std::vector<std::string>(echo.begin() + 7, echo.end() - 1));
    EXPECT_EQ("", echo.back());
  }
}

TEST(SettingsEcho, ALongTableContinuesOnFurtherLinesWithEveryStep) {
  Settings f = DefaultSettings();
  std::string file, whole = "  等级= ";
  for (int i = 0; i < 31; ++i) {
    file += "level=" + std::to_string(-100000 - i) + " 128\n";
    whole += (i ? ",  " : "") + std::to_string(-100000 - i) + "℃ -> 0x80";
  }
  Read(file, f);
  std::vector<std::string> echo = Echo(f);
  ASSERT_GT(echo.size(), 6u);
  EXPECT_EQ("当前配置:", echo[0]);
  EXPECT_EQ("", echo.back());
  // The table lines, joined again, are the one long line.
  std::string joined;
  size_t i = 3;
  for (; i == 3 || echo[i].compare(0, 8, "        ") == 0; ++i) {
    ASSERT_LT(i + 1, echo.size());
    const std::string& line = echo[i];
    EXPECT_LE(line.size(), static_cast<size_t>(ECHO_TABLE_WIDTH + 1)) << line;
    if (i > 3) {
      ASSERT_EQ(0, line.compare(0, 8, "        ")) << line;
      ASSERT_EQ(',', joined.back());
      joined += "  " + line.substr(8);
    } else {
      joined = line;
    }
  }
  EXPECT_EQ(whole, joined);
  // The table ends before them.
  EXPECT_EQ("  临界温度= 85, 临界回差= 10", echo[i]);
  EXPECT_EQ("  共享EC互斥= 1", echo[i + 1]);
}

#if defined(__GLIBC__)
// A stream that gives `data` and then fails every read.
ssize_t ReadThenFail(void* cookie, char* buffer, size_t size) {
  std::string* data = static_cast<std::string*>(cookie);
  if (data->empty()) return -1;
  size_t n = std::min(size, data->size());
  memcpy(buffer, data->data(), n);
  data->erase(0, n);
  return n;
}

TEST(SettingsReader, AReadErrorStopsAndKeepsWhatWasRead) {
  std::string data = "active=1\nlevel=60 3\ncycle=7";
  cookie_io_functions_t io = {ReadThenFail, NULL, NULL, NULL};
  FILE* file = fopencookie(&data, "r", io);
  ASSERT_NE(nullptr, file);
  Settings f = DefaultSettings(), expected = DefaultSettings();
  EXPECT_EQ(0, ReadSettingsFile(f, file));
  fclose(file);
  expected.active = 1;
  SetTable(expected, {{60, 3}, {-1, 128}});
  EXPECT_TRUE(SameSettings(f, expected));  // the piece cut by the error is dropped

  // A directory opens for reading here, but every read fails.
  FILE* dir = fopen("/", "r");
  ASSERT_NE(nullptr, dir);
  Settings g = DefaultSettings();
  SettingsNotes notes;
  ClearSettingsNotes(&notes);
  EXPECT_EQ(0, ReadSettingsFile(g, dir, &notes));
  fclose(dir);
  EXPECT_TRUE(SameSettings(g, DefaultSettings()));
  // The log says where reading stopped.
  ASSERT_EQ(1, notes.count);
  EXPECT_EQ(1, notes.note[0].line);
  EXPECT_EQ(NOTE_READ_ERROR, notes.note[0].kind);
}
#endif

}  // namespace

namespace {

std::vector<std::pair<int, int>> NotesOf(const std::string& content, SettingsNotes* notes) {
  Settings fields = DefaultSettings();
  FILE* file = tmpfile();
  EXPECT_NE(nullptr, file);
  std::vector<std::pair<int, int>> got;
  if (file == NULL) return got;
  fwrite(content.data(), 1, content.size(), file);
  rewind(file);
  ClearSettingsNotes(notes);
  ReadSettingsFile(fields, file, notes);
  fclose(file);
  for (int i = 0; i < notes->count; ++i) got.push_back({notes->note[i].line, notes->note[i].kind});
  return got;
}

// Each line the reader did not use as written, by its number and why; the
// lines it used, comments, empty lines and remarks after a value say nothing.
TEST(SettingsNotes, ATableOfBadLines) {
  const std::string piece = std::string(1023, 'c');  // fills the line buffer
  struct {
    std::string file;
    std::vector<std::pair<int, int>> notes;
  } cases[] = {
      {"# c\n; c\n/ c\n\n   \n\t\r\nactive=1 # on\ncycle= +7\nlevel=50 0\nfanbeep=0 0 x\n"
       "IgnoreSensors=BAT\nBalloons=0\nIgnoreSensors=\n",
       {}},
      {"activ=1\n[main]\nactive:1\n",
       {{1, NOTE_UNKNOWN_KEY}, {2, NOTE_UNKNOWN_KEY}, {3, NOTE_UNKNOWN_KEY}}},
      {" active=1\n\tcycle=5\n", {{1, NOTE_BLANK_BEFORE_KEY}, {2, NOTE_BLANK_BEFORE_KEY}}},
      {"active = 2\nLEVEL\t=50 0\nMaxReadErrors  =3\n",
       {{1, NOTE_BLANK_BEFORE_EQUALS},
        {2, NOTE_BLANK_BEFORE_EQUALS},
        {3, NOTE_BLANK_BEFORE_EQUALS}}},
      {"MinimizeToSysTray=yes\ncycle=0.5\nactive=\nactive=1;x\ncycle=99999999999\n"
       "cycle=2147483647\ncycle=-2147483648\ncycle=2147483648\n",
       {{1, NOTE_NOT_A_NUMBER},
        {2, NOTE_BAD_SEPARATOR},
        {3, NOTE_NOT_A_NUMBER},
        {4, NOTE_BAD_SEPARATOR},
        {5, NOTE_PAST_32_BITS},
        {7, NOTE_BELOW_RANGE},
        {8, NOTE_PAST_32_BITS}}},
      {"level=70 0x80\nlevel=60\nfanbeep=440\niconlevels=55,65,75\niconlevels=1 2 3\n",
       {{1, NOTE_BAD_SEPARATOR},
        {2, NOTE_NUMBER_MISSING},
        {3, NOTE_NUMBER_MISSING},
        {4, NOTE_BAD_SEPARATOR}}},
      {"cycle=0\nMaxReadErrors=-1\ncycle=1\nMaxReadErrors=0\n",
       {{1, NOTE_BELOW_RANGE}, {2, NOTE_BELOW_RANGE}}},
      // CR LF lines count as one each.
      {"\r\n\r\nmode=1\r\n", {{3, NOTE_UNKNOWN_KEY}}},
      // A long line is one line: its pieces keep its number, the next line
      // the one after; a used first piece with an unused rest says so once.
      {"IgnoreSensors=" + piece + "\nx=1\n", {{1, NOTE_LABELS_CUT}, {2, NOTE_UNKNOWN_KEY}}},
      {"active=1 " + piece + "\nx=1\n", {{1, NOTE_LONG_LINE}, {2, NOTE_UNKNOWN_KEY}}},
      {"#" + piece + piece + "\nx=1\n", {{2, NOTE_UNKNOWN_KEY}}},  // a comment's rest is one
      {"x" + piece + "\ny=1\n", {{1, NOTE_UNKNOWN_KEY}, {2, NOTE_UNKNOWN_KEY}}},
      {std::string(1023, 'a') + "\nx\n", {{1, NOTE_UNKNOWN_KEY}, {2, NOTE_UNKNOWN_KEY}}},
      {"x=1", {{1, NOTE_UNKNOWN_KEY}}},  // no line feed at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 60));
    SettingsNotes notes;
    EXPECT_EQ(c.notes, NotesOf(c.file, &notes));
  }

  std::string full;
  for (int i = 0; i < 32; ++i) full += "level=50 1\n";
  SettingsNotes notes;
  EXPECT_EQ((std::vector<std::pair<int, int>>{{32, NOTE_TABLE_FULL}}), NotesOf(full, &notes));
}

TEST(SettingsNotes, TheirLogTextsAndTheirBound) {
  SettingsNotes notes;
  std::string file = "active = 2\n" + std::string(100, 'k') + "=1\n";
  for (int i = 0; i < 30; ++i) file += "x\n";
  NotesOf(file, &notes);
  EXPECT_EQ(SETTINGS_NOTES_MAX, notes.count);
  EXPECT_EQ(32, notes.total);
  std::vector<std::string> texts;
  EchoSettingsNotes(notes, CollectEcho, &texts);
  ASSERT_EQ(SETTINGS_NOTES_MAX + 1u, texts.size());
  EXPECT_EQ("  quorvel.ini 第 1 行: \"=\" 前有空格, 未使用: active = 2", texts[0]);
  EXPECT_EQ("  quorvel.ini 第 2 行: 未知的键, 未使用: " + std::string(SETTINGS_NOTE_TEXT - 1, 'k'),
            texts[1]);
  EXPECT_EQ("  quorvel.ini 另有 12 行未使用", texts.back());

  // The start of a line is cut whole characters only.
  ClearSettingsNotes(&notes);
  AddSettingsNote(&notes, 4, NOTE_UNKNOWN_KEY, (std::string(62, 'a') + "键键\r\n").c_str());
  EXPECT_EQ(std::string(62, 'a'), notes.note[0].text);

  Settings f = DefaultSettings();
  LoadSettingsFile(f, "no-such-folder/quorvel.ini", &notes);
  texts.clear();
  EchoSettingsNotes(notes, CollectEcho, &texts);
  EXPECT_EQ(std::vector<std::string>{"  未找到 quorvel.ini, 使用默认配置"}, texts);
  EXPECT_TRUE(SameSettings(f, DefaultSettings()));
}

// What each note says: what was wrong, what the line produced (the echo's
// words for it) or that it was not used, and the line.
TEST(SettingsNotes, SayWhatWasWrongAndWhatTheLineProduced) {
  struct {
    std::string file;
    std::vector<std::string> texts;
  } cases[] = {
      {"fanbeep=0\n", {"  quorvel.ini 第 1 行: 缺少第 2 个数字, 读作 风扇滴声= 0 50: fanbeep=0"}},
      {"level=60,5\n",
       {"  quorvel.ini 第 1 行: 第 1 个数字后是 \",\", 不是空格, 读作 第 1 步 60℃ -> 0: "
        "level=60,5"}},
      {"level=50 0\nlevel=70 0x80\n",
       {"  quorvel.ini 第 2 行: 第 2 个数字后是 \"x\", 不是空格, 读作 第 2 步 70℃ -> 0: "
        "level=70 0x80"}},
      {"level=52\nlevel=x\n",
       {"  quorvel.ini 第 1 行: 缺少第 2 个数字, 读作 第 1 步 52℃ -> 0: level=52",
        "  quorvel.ini 第 2 行: 值不是整数, 读作 第 2 步 55℃ -> 3: level=x"}},
      {"level=1 1\nlevel=2 2\nlevel=3 3\nlevel=4 4\nlevel=5 128\nlevel=\n",
       {"  quorvel.ini 第 6 行: 值不是整数, 等级表在第 6 步结束: level="}},
      {"cycle=0\nMaxReadErrors=-1\n",
       {"  quorvel.ini 第 1 行: 值小于 1, 按 1 处理: cycle=0",
        "  quorvel.ini 第 2 行: 值小于 0, 按 0 处理: MaxReadErrors=-1"}},
      {"cycle=0.5\nactive=1;x\nMinimizeToSysTray=yes\n",
       {"  quorvel.ini 第 1 行: 第 1 个数字后是 \".\", 不是空格, 读作 周期= 0, 按 1 处理: "
        "cycle=0.5",
        "  quorvel.ini 第 2 行: 第 1 个数字后是 \";\", 不是空格, 读作 激活= 1: active=1;x",
        "  quorvel.ini 第 3 行: 值不是整数, 读作 0: MinimizeToSysTray=yes"}},
      {"LogReadings=1m\nCriticalTemp=90°\nCriticalTemp=200x\n",
       {"  quorvel.ini 第 1 行: 第 1 个数字后是 \"m\", 不是空格, 读作 读数记录间隔= 1: "
        "LogReadings=1m",
        "  quorvel.ini 第 2 行: 第 1 个数字后是 \"°\", 不是空格, 读作 临界温度= 90: "
        "CriticalTemp=90°"}},
      {"iconlevels=55 65\nfanbeep=x 7\nactive=2℃\n",
       {"  quorvel.ini 第 1 行: 缺少第 3 个数字, 读作 图标等级= 55 65 60: iconlevels=55 65",
        "  quorvel.ini 第 2 行: 值不是整数, 未使用: fanbeep=x 7",
        "  quorvel.ini 第 3 行: 第 1 个数字后是 \"℃\", 不是空格, 读作 激活= 2: active=2℃"}},
      // The mark is skipped, so the first line is read; a wrong first line
      // still says so.
      {"\xEF\xBB\xBF"
       "active=2\r\n",
       {"  quorvel.ini 第 1 行: UTF-8 字节顺序标记, 已跳过"}},
      {"\xEF\xBB\xBF"
       "activ=2\n\xEF\xBB\xBF"
       "cycle=3\n",
       {"  quorvel.ini 第 1 行: UTF-8 字节顺序标记, 已跳过",
        "  quorvel.ini 第 1 行: 未知的键, 未使用: activ=2",
        "  quorvel.ini 第 2 行: 未知的键, 未使用: \xEF\xBB\xBF"
        "cycle=3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SettingsNotes notes;
    NotesOf(c.file, &notes);
    std::vector<std::string> texts;
    EchoSettingsNotes(notes, CollectEcho, &texts);
    EXPECT_EQ(c.texts, texts);
  }
  Settings f = DefaultSettings();
  Read(
      "\xEF\xBB\xBF"
      "active=2\r\ncycle=0\n",
      f);
  EXPECT_EQ(2, f.active);
  EXPECT_EQ(0, f.cycle);  // kept as written; the program reads once a second
}

// Labels that no sensor has, by the line in force; a label in another case
// gets the one it differs from.
TEST(SettingsNotes, IgnoredLabelsThatNoSensorHas) {
  const char* const known[] = {"CPU", "BAT", "PCI"};
  struct {
    std::string file;
    std::vector<std::string> texts;
  } cases[] = {
      {"IgnoreSensors=BAT, PCI\n", {}},
      {"", {}},
      {"IgnoreSensors=\n", {}},
      {"IgnoreSensors=cpu\n",
       {"  quorvel.ini 第 1 行: 忽略感应器中的 \"cpu\" 不匹配任何感应器 (标签区分大小写: 应写作 "
        "\"CPU\")"}},
      {"IgnoreSensors=X\n#\nIgnoreSensors=BAT,,GPU|Pci|PCIE\n",
       {"  quorvel.ini 第 3 行: 忽略感应器中的 \"GPU\" 不匹配任何感应器 (标签区分大小写)",
        "  quorvel.ini 第 3 行: 忽略感应器中的 \"Pci\" 不匹配任何感应器 (标签区分大小写: 应写作 "
        "\"PCI\")",
        "  quorvel.ini 第 3 行: 忽略感应器中的 \"PCIE\" 不匹配任何感应器 (标签区分大小写)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Settings f = DefaultSettings();
    FILE* file = tmpfile();
    ASSERT_NE(nullptr, file);
    fwrite(c.file.data(), 1, c.file.size(), file);
    rewind(file);
    SettingsNotes notes;
    ClearSettingsNotes(&notes);
    ReadSettingsFile(f, file, &notes);
    fclose(file);
    NoteUnknownLabels(&notes, f.ignore_sensors, known, 3);
    std::vector<std::string> texts;
    EchoSettingsNotes(notes, CollectEcho, &texts);
    EXPECT_EQ(c.texts, texts);
  }
}

// A step whose level register 0x2F must never get, a beep that would hold
// the EC thread, or a number past 32 bits: the line is refused whole and
// takes no slot, so the table is built from the lines that remain.
TEST(SettingsReader, LevelsAndBeepsOutsideTheirRangesAreRefusedWholeLines) {
  const std::string huge(1000, '9');
  struct {
    std::string file;
    std::function<void(Settings&)> expect;
    std::vector<std::pair<int, int>> notes;
  } cases[] = {
      {"level=50 0\nlevel=55 7\nlevel=60 128\n",
       [](Settings& f) {
         SetTable(f, {{50, 0}, {55, 7}, {60, 128}, {-1, 128}});
       },
       {}},
      {"level=50 1\nlevel=60 255\nlevel=65 16\nlevel=70 300\nlevel=75 -1\nlevel=80 64\n"
       "level=85 8\nlevel=90 129\nlevel=95 2\n",
       [](Settings& f) {
         SetTable(f, {{50, 1}, {95, 2}, {-1, 128}});
       },
       {{2, NOTE_NOT_A_FAN_LEVEL},
        {3, NOTE_NOT_A_FAN_LEVEL},
        {4, NOTE_NOT_A_FAN_LEVEL},
        {5, NOTE_NOT_A_FAN_LEVEL},
        {6, NOTE_NOT_A_FAN_LEVEL},
        {7, NOTE_NOT_A_FAN_LEVEL},
        {8, NOTE_NOT_A_FAN_LEVEL}}},
      // Overflowing numbers are never saturated into a step.
      {"level=50 " + huge + "\nlevel=" + huge + " 3\nlevel=-" + huge + " 3\nlevel=60 4\n",
       [](Settings& f) {
         SetTable(f, {{60, 4}, {-1, 128}});
       },
       {{1, NOTE_TOO_LARGE}, {2, NOTE_TOO_LARGE}, {3, NOTE_TOO_LARGE}}},
      // Only refused lines: the default table stays whole.
      {"level=60 255\n", [](Settings&) {}, {{1, NOTE_NOT_A_FAN_LEVEL}}},
      {"fanbeep=37 1000\n", [](Settings& f) { f.beep_freq = 37, f.beep_duration = 1000; }, {}},
      {"fanbeep=32767 0\nfanbeep=0 0\n",
       [](Settings& f) { f.beep_freq = f.beep_duration = 0; },
       {}},
      {"fanbeep=440 -1\nfanbeep=440 1001\nfanbeep=36 50\nfanbeep=32768 50\nfanbeep=-440 50\n"
       "fanbeep=" +
           huge + " 50\n",
       [](Settings&) {},
       {{1, NOTE_BEEP_RANGE},
        {2, NOTE_BEEP_RANGE},
        {3, NOTE_BEEP_RANGE},
        {4, NOTE_BEEP_RANGE},
        {5, NOTE_BEEP_RANGE},
        {6, NOTE_TOO_LARGE}}},
      {"fanbeep=20\n", [](Settings&) {}, {{1, NOTE_BEEP_RANGE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 80));
    Settings read = DefaultSettings(), expected = DefaultSettings();
    EXPECT_EQ(1, Read(c.file, read));
    c.expect(expected);
    EXPECT_TRUE(SameSettings(read, expected));
    SettingsNotes notes;
    EXPECT_EQ(c.notes, NotesOf(c.file, &notes));
  }
  // Each note names its line.
  SettingsNotes notes;
  NotesOf("level=60 255\nfanbeep=440 -1\nlevel=" + huge + " 1\n", &notes);
  std::vector<std::string> texts;
  EchoSettingsNotes(notes, CollectEcho, &texts);
  EXPECT_EQ((std::vector<std::string>{
                "  quorvel.ini 第 1 行: 风扇级别只能是 0..7 或 128, 未使用: level=60 255",
                "  quorvel.ini 第 2 行: 滴声频率须为 0 或 37..32767, 长度须为 0..1000, 未使用: "
                "fanbeep=440 -1",
                "  quorvel.ini 第 3 行: 数字超出 32 位整数范围, 未使用: level=" +
                    huge.substr(0, SETTINGS_NOTE_TEXT - 1 - 6)}),
            texts);
}

}  // namespace
