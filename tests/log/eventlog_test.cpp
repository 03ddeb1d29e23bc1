#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log/eventlog.h"
#include "log/logtext.h"
#include "log/timestamp.h"
#include "res/resource.h"
#include "tests/support/dialogwindow.h"
#include "tests/support/logread.h"
#include "tests/support/scratch.h"

namespace {

// The log view of the real main dialog, in a scratch folder.
class EventLog : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, dialog.window); }
  std::string ViewText() { return ControlText(dialog.window, IDC_LOG); }
  void AppendLog(const char* text) { AppendLogLine(dialog.window, text); }

  ScratchDir scratch{"log"};
  RealDialog dialog;
};

std::vector<std::string> Lines(const std::string& text) { return CrLfLines(text, true); }

TEST_F(EventLog, TheViewKeepsTheLast100LinesAndTheFileAll) {
  char text[32];
  for (int i = 1; i <= 101; ++i) {
    snprintf(text, sizeof text, "line %d", i);
    AppendLog(text);
  }
  std::vector<std::string> view = Lines(ViewText());
  std::vector<std::string> file = Lines(ReadWholeFile("quorvel.log"));
  ASSERT_EQ(100u, view.size());
  ASSERT_EQ(101u, file.size());
  for (int i = 1; i <= 101; ++i) {
    snprintf(text, sizeof text, "line %d", i);
    EXPECT_TRUE(IsStampedLine(file[i - 1], text)) << file[i - 1];
    if (i > 1) {
      EXPECT_EQ(file[i - 1], view[i - 2]);
    }
  }
  // After a cut the caret goes to the end of the text.
  DWORD start = 0, end = 0;
  SendDlgItemMessageA(dialog.window, IDC_LOG, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  EXPECT_EQ(ViewText().size(), start);
  EXPECT_EQ(start, end);
}

TEST_F(EventLog, ALineBreakInATextCountsAsTwoLines) {
  for (int i = 0; i < 99; ++i) AppendLog("x");
  AppendLog("first\r\nsecond");
  std::vector<std::string> view = Lines(ViewText());
  ASSERT_EQ(100u, view.size());
  EXPECT_TRUE(IsStampedLine(view[98], "first")) << view[98];
  EXPECT_EQ("second", view[99]);
}

TEST_F(EventLog, AMissingFileIsCreatedAndAnEmptyTextIsALineBreakAlone) {
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("quorvel.log"));
  AppendLog("");
  EXPECT_EQ("\r\n", ReadWholeFile("quorvel.log"));
  EXPECT_EQ("\r\n", ViewText());
  AppendLog("OK");
  std::string file = ReadWholeFile("quorvel.log");
  EXPECT_EQ(file, ViewText());
  std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(2u, lines.size());
  EXPECT_TRUE(IsStampedLine(lines[1], "OK")) << lines[1];
  // The caret stands at the end of the new line's text.
  DWORD start = 0;
  SendDlgItemMessageA(dialog.window, IDC_LOG, EM_GETSEL, (WPARAM)&start, 0);
  EXPECT_EQ(file.size() - 2, start);
}

TEST_F(EventLog, AnUnwritableFileLeavesTheViewWorking) {
  ASSERT_TRUE(CreateDirectoryA("quorvel.log", NULL));
  AppendLog("one");
  AppendLog("two");
  std::vector<std::string> view = Lines(ViewText());
  ASSERT_EQ(2u, view.size());
  EXPECT_TRUE(IsStampedLine(view[1], "two")) << view[1];
}

TEST_F(EventLog, ALongTextStillGivesAWholeLineInTheFile) {
  std::string text(600, 'a');
  AppendLog(text.c_str());
  std::string file = ReadWholeFile("quorvel.log");
  EXPECT_EQ(255u, file.size());
  EXPECT_EQ("\r\n", file.substr(file.size() - 2));
  EXPECT_EQ(file, ViewText());
}

TEST_F(EventLog, LongLinesKeepTheViewWithinItsBufferAndTheNewestLinesWhole) {
  char text[256];
  for (int i = 0; i < 60; ++i) {
    snprintf(text, sizeof text, "%03d %s", i, std::string(200, 'a' + i % 26).c_str());
    AppendLog(text);
  }
  std::string view = ViewText();
  EXPECT_LE(view.size(), 8191u);
  EXPECT_GT(view.size(), 8191u - 260);
  std::vector<std::string> shown = Lines(view);
  std::vector<std::string> file = Lines(ReadWholeFile("quorvel.log"));
  ASSERT_EQ(60u, file.size());
  ASSERT_LT(shown.size(), 60u);
  // The view is the tail of the file, line for line.
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(file[file.size() - shown.size() + i], shown[i]);
  }
}

TEST_F(EventLog, ChineseTextsPassUnchanged) {
  AppendLog("当前配置:");
  std::vector<std::string> lines = Lines(ReadWholeFile("quorvel.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_TRUE(IsStampedLine(lines[0], "当前配置:"));
  EXPECT_EQ(lines, Lines(ViewText()));
}

// The view as it was written before it was edited in place: read whole,
// composed, set whole, caret placed, scrolled to the end.
void RewriteWhole(HWND window, const char* line) {
  char view[LOG_VIEW_SIZE];
  memset(view, 0, sizeof view);
  GetDlgItemTextA(window, IDC_LOG, view, sizeof view);
  int caret = 0;
  int start = AppendToLogView(view, sizeof view, line, LOG_VIEW_LINES, &caret);
  SetDlgItemTextA(window, IDC_LOG, view + start);
  SendDlgItemMessageA(window, IDC_LOG, EM_SETSEL, caret, caret);
  SendDlgItemMessageA(window, IDC_LOG, EM_LINESCROLL, 0, 9999);
}

TEST(LogView, EditedInPlaceItEndsAsTheWholeRewriteDid) {
  ScratchDir scratch{"logview"};
  RealDialog edited, rewritten;
  ASSERT_NE(nullptr, edited.window);
  ASSERT_NE(nullptr, rewritten.window);
  for (HWND w : {edited.window, rewritten.window}) {
    SendDlgItemMessageA(w, IDC_LOG, EM_LIMITTEXT, 4096, 0);  // as the program sets it
  }
  // Short, Chinese, empty and long lines, a text with a line break of its
  // own, one with a bare line feed, and one cut at 255 bytes: past 100 lines
  // the line count cuts, and when long lines come, past 8191 bytes the room
  // cut. The last ones on shown windows (slow under Wine, so only a few).
  std::vector<std::string> texts;
  const int kHidden = 330, kShown = 20;
  for (int i = 0; i < kHidden + kShown; ++i) {
    char text[64];
    snprintf(text, sizeof text, "line %d", i);
    std::string t = text;
    switch (i % 11) {
      case 1:
        t += " 智能: 设置风扇控制到 0x03, 结果: OK";
        break;
      case 3:
        t = "";
        break;
      case 4:
        t += std::string(i < 150 ? 20 : 200, 'a' + i % 26);
        break;
      case 6:
        if (i > 200) t += std::string(180, 'w');
        break;
      case 7:
        t += "\r\nsecond half";
        break;
      case 8:
        if (i % 3 == 0) t += "\nbare feed";
        break;
      case 9:
        if (i % 4 == 0) t += std::string(600, 'z');
        break;
    }
    if (i >= 220 && i < 300) t += std::string(200, 'L');
    texts.push_back(t);
  }
  char timestamp[] = "2026-12-21 03:00:00";
  int step = 0;
  bool line_cut = false, room_cut = false;
  for (const std::string& text : texts) {
    if (step == kHidden) {
      ShowWindow(edited.window, SW_SHOWNORMAL);
      ShowWindow(rewritten.window, SW_SHOWNORMAL);
    }
    SCOPED_TRACE("append " + std::to_string(step++) + ": " + text.substr(0, 40));
    char line[LOG_LINE_SIZE];
    BuildLogLine(line, sizeof line, timestamp, text.c_str());
    AppendLogView(edited.window, line);
    RewriteWhole(rewritten.window, line);
    ASSERT_EQ(EditState(rewritten.window, IDC_LOG), EditState(edited.window, IDC_LOG));
    std::string shown = ControlText(edited.window, IDC_LOG);
    if (CountOf(shown, "\n") == LOG_VIEW_LINES && shown.size() < 8000) line_cut = true;
    if (shown.size() > 8191 - 255) room_cut = true;
  }
  EXPECT_TRUE(line_cut);
  EXPECT_TRUE(room_cut);
}

SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t = {};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

TEST(Timestamp, LocalePicturesAndTheFallBacks) {
  SYSTEMTIME t = At(2007, 3, 4, 9, 5, 3);
  char out[64];
  FormatTimeText(t, "HH:mm:ss", out, sizeof out);
  EXPECT_STREQ("09:05:03", out);
  FormatDateText(t, "d.M.yy", out, sizeof out);
  EXPECT_STREQ("4.3.07", out);
  FormatDateText(t, "", out, sizeof out);  // no picture
  EXPECT_STREQ("2007-03-04", out);

  // A time the locale refuses still gives its fields.
  SYSTEMTIME bad = At(2007, 13, 40, 25, 61, 3);
  FormatTimeText(bad, "HH:mm:ss", out, sizeof out);
  EXPECT_STREQ("25:61:03", out);
  FormatDateText(bad, "d.M.yy", out, sizeof out);
  EXPECT_STREQ("2007-13-40", out);

  // The user's pictures: date, one blank, time, as the locale writes them.
  char date[64], time[64], stamp[128];
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, NULL, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &t, NULL, time, sizeof time);
  FormatTimestampAt(t, stamp, sizeof stamp);
  EXPECT_EQ(std::string(date) + " " + time, stamp);
  EXPECT_NE(nullptr, strstr(stamp, "2007")) << stamp;
  EXPECT_NE(nullptr, strstr(stamp, ":05:03")) << stamp;
}

TEST(Timestamp, TheLocalTimestampIsTheCurrentTime) {
  char before[128], stamp[128], after[128];
  SYSTEMTIME now;
  GetLocalTime(&now);
  FormatTimestampAt(now, before, sizeof before);
  FormatLocalTimestamp(stamp, sizeof stamp);
  GetLocalTime(&now);
  FormatTimestampAt(now, after, sizeof after);
  EXPECT_TRUE(strcmp(stamp, before) == 0 || strcmp(stamp, after) == 0) << stamp;
  char small[8];
  memset(small, 'x', sizeof small);
  FormatLocalTimestamp(small, sizeof small);
  EXPECT_EQ('\0', small[7]);
  EXPECT_EQ(std::string(before).substr(0, 6), std::string(small).substr(0, 6));
}

// The log file held by another program without sharing: each line is lost
// to the file, said once, and said again only after one got through.
TEST(LogFile, AFailingFileIsSaidOnceUntilALineGetsThrough) {
  ScratchDir scratch("log");
  char note[LOG_LINE_SIZE];
  ASSERT_EQ(1, AppendLogFile("a\r\n", 3));  // whatever the tests before left to say
  EXPECT_EQ(0, TakeLogFileFailure(note, sizeof note));
  const struct {
    bool held;
    const char* line;
    int written;
    bool said;
  } steps[] = {
      {true, "b\r\n", 0, true},   {true, "c\r\n", 0, false}, {true, "d\r\n", 0, false},
      {false, "e\r\n", 1, false}, {true, "f\r\n", 0, true},  {false, "g\r\n", 1, false},
  };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("step " + std::to_string(step++) + ": " + s.line);
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (s.held) {
      holder = CreateFileA("quorvel.log", GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
      ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    }
    EXPECT_EQ(s.written, AppendLogFile(s.line, 3));
    memset(note, 'x', sizeof note);
    EXPECT_EQ(s.said ? 1 : 0, TakeLogFileFailure(note, sizeof note));
    if (s.said) {
      EXPECT_STREQ(
          "无法写入日志文件 quorvel.log (被其他程序占用): 记录只显示在窗口中, 直到能再写入", note);
    }
    EXPECT_EQ(0, TakeLogFileFailure(note, sizeof note)) << "said once";
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
  }
  EXPECT_EQ("a\r\ne\r\ng\r\n", ReadWholeFile("quorvel.log"));
}

// What the program's user may put where the log belongs: never written
// through, never created through.
const char kOther[] = "keep this\r\n";

bool PlantHardLink() { return CreateHardLinkA("quorvel.log", "other.txt", NULL) != 0; }
bool PlantSymlink() { return MakeUnixSymlink("other.txt", "quorvel.log"); }
bool PlantDanglingSymlink() {
  return WriteWholeFile("made.txt", "") && MakeUnixSymlink("made.txt", "quorvel.log") &&
         DeleteFileA("made.txt");
}
bool PlantFolder() { return CreateDirectoryA("quorvel.log", NULL) != 0; }

TEST(LogFile, ALinkOrFolderInItsPlaceIsNotWrittenAndSaidOnce) {
  const struct {
    const char* name;
    bool (*plant)();
  } cases[] = {
      {"a hard link to another file", PlantHardLink},
      {"a symbolic link to another file", PlantSymlink},
      {"a symbolic link to nothing", PlantDanglingSymlink},
      {"a folder", PlantFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch("log");
    char note[LOG_LINE_SIZE];
    ASSERT_EQ(1, AppendLogFile("a\r\n", 3));  // the case before ended failing
    ASSERT_TRUE(DeleteFileA("quorvel.log"));
    ASSERT_TRUE(WriteWholeFile("other.txt", kOther));
    ASSERT_TRUE(c.plant());
    EXPECT_EQ(0, AppendLogFile("b\r\n", 3));
    memset(note, 'x', sizeof note);
    EXPECT_EQ(1, TakeLogFileFailure(note, sizeof note));
    EXPECT_STREQ("无法写入日志文件 quorvel.log (是链接或文件夹): 记录只显示在窗口中, 直到能再写入",
                 note);
    EXPECT_EQ(0, AppendLogFile("c\r\n", 3));
    EXPECT_EQ(0, TakeLogFileFailure(note, sizeof note));
    EXPECT_EQ(kOther, ReadWholeFile("other.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("made.txt")) << "made through a link";
  }
}

}  // namespace
