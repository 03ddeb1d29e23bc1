// The run marker while regulating: refreshed in place, exactly its last
// text, readable by others while held, and gone on removal though open;
// what the next start makes of one left behind; and what is refused in its
// place.
#include "safetynet/runmarker.h"

#include <windows.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log/logtext.h"
#include "tests/support/logread.h"
#include "tests/support/scratch.h"

namespace {

bool Exists() { return GetFileAttributesA(kRunMarkerFile) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> Lines(const std::string& text) { return CrLfLines(text, true); }

TEST(RunMarker, EachRefreshLeavesExactlyItsTextAndRemovalWorksWhileOpen) {
  ScratchDir scratch{"runmarker"};
  // Longer, shorter, longer again: a shorter text must not leave the end of
  // the one before.
  const char* texts[] = {"2026/12/21 05:33:55", "21.12.26 5:33", "2026-12-21 05:33:56 PM", ""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ASSERT_EQ(1, RefreshRunMarker(text));
    EXPECT_EQ(std::string(text) + "\r\n", ReadWholeFile(kRunMarkerFile));
  }
  RemoveRunMarker();
  EXPECT_FALSE(Exists());
  RemoveRunMarker();  // nothing open, nothing there
  EXPECT_FALSE(Exists());
  // Made anew after a removal, and the clock's own text ends the same way.
  ASSERT_EQ(1, MarkRegulating());
  std::string now = ReadWholeFile(kRunMarkerFile);
  ASSERT_GT(now.size(), 2u);
  EXPECT_EQ("\r\n", now.substr(now.size() - 2));
  EXPECT_EQ(std::string::npos, now.find('\0'));
  RemoveRunMarker();
  EXPECT_FALSE(Exists());
}

TEST(RunMarker, AFolderInItsPlaceFailsTheRefreshAndLaterOnesRecover) {
  ScratchDir scratch{"runmarker"};
  ASSERT_TRUE(CreateDirectoryA(kRunMarkerFile, NULL));
  EXPECT_EQ(0, RefreshRunMarker("12:00"));
  ASSERT_TRUE(RemoveDirectoryA(kRunMarkerFile));
  EXPECT_EQ(1, RefreshRunMarker("12:01"));
  EXPECT_EQ("12:01\r\n", ReadWholeFile(kRunMarkerFile));
  RemoveRunMarker();
  EXPECT_FALSE(Exists());
}

// The start finds what a run that ended while regulating left: one line to
// the file, the marker gone, the same text handed back for the window.
TEST(RunMarker, AStaleMarkerIsLoggedOnceRemovedAndItsTextHandedBack) {
  const struct {
    const char* name;
    const char* marker;  // NULL: as MarkRegulating leaves it
    const char* when;    // NULL: the marker's text without its line end
  } cases[] = {
      {"with a time", "2026/12/21 5:37:04\r\n", "2026/12/21 5:37:04"},
      {"a time without its line end", "2026/12/21 5:37:04", "2026/12/21 5:37:04"},
      {"empty", "", "?"},
      {"as the regulating run leaves it", NULL, NULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch("runmarker");
    if (c.marker != NULL) {
      ASSERT_TRUE(WriteWholeFile(kRunMarkerFile, c.marker));
    } else {
      ASSERT_EQ(1, MarkRegulating());
    }
    std::string when = c.when != NULL ? c.when : ReadWholeFile(kRunMarkerFile);
    if (c.when == NULL) {
      ASSERT_EQ("\r\n", when.substr(when.size() - 2));
      when.resize(when.size() - 2);
    }
    const std::string expected =
        "上次运行在调节风扇时意外结束 (最后记录于 " + when + "), 风扇可能未交还 BIOS";
    char text[LOG_LINE_SIZE];
    memset(text, 'x', sizeof text);
    EXPECT_EQ(1, ReportStaleRunMarker(text, sizeof text));
    EXPECT_EQ(expected, std::string(text));
    std::vector<std::string> lines = Lines(ReadWholeFile("quorvel.log"));
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(IsStampedLine(lines[0], expected)) << lines[0];
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kRunMarkerFile));

    // Said once: the start after this one finds nothing.
    memset(text, 'x', sizeof text);
    EXPECT_EQ(0, ReportStaleRunMarker(text, sizeof text));
    EXPECT_STREQ("", text);
    EXPECT_EQ(1u, Lines(ReadWholeFile("quorvel.log")).size());
  }
}

TEST(RunMarker, NoMarkerLogsNothingAndTheTextIsCutToItsBuffer) {
  ScratchDir scratch("runmarker");
  char text[8];
  memset(text, 'x', sizeof text);
  EXPECT_EQ(0, ReportStaleRunMarker(text, sizeof text));
  EXPECT_STREQ("", text);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("quorvel.log"));

  // Seven bytes hold three whole double-byte characters, never half of one;
  // the file still gets the whole line.
  ASSERT_TRUE(WriteWholeFile(kRunMarkerFile, "t\r\n"));
  memset(text, 'x', sizeof text);
  EXPECT_EQ(1, ReportStaleRunMarker(text, sizeof text));
  EXPECT_STREQ("上次运", text);
  ASSERT_TRUE(WriteWholeFile(kRunMarkerFile, "u\r\n"));
  EXPECT_EQ(1, ReportStaleRunMarker(NULL, 0));
  std::vector<std::string> lines = Lines(ReadWholeFile("quorvel.log"));
  ASSERT_EQ(2u, lines.size());
  EXPECT_TRUE(
      IsStampedLine(lines[0], "上次运行在调节风扇时意外结束 (最后记录于 t), 风扇可能未交还 BIOS"))
      << lines[0];
  EXPECT_TRUE(
      IsStampedLine(lines[1], "上次运行在调节风扇时意外结束 (最后记录于 u), 风扇可能未交还 BIOS"))
      << lines[1];
}

// What the program's user may put where the marker belongs, in the elevated
// program's folder. None of it is read, written, followed or deleted; it is
// said once.
struct InPlace {
  const char* name;
  bool (*plant)();  // leaves other.txt, which must stay as it is, unless dangling
  bool dangling;    // the link's target, made.txt, must never be made
};

const char kOther[] = "keep this\r\n";

bool PlantHardLink() {
  return WriteWholeFile("other.txt", kOther) && CreateHardLinkA(kRunMarkerFile, "other.txt", NULL);
}
bool PlantSymlink() {
  return WriteWholeFile("other.txt", kOther) && MakeUnixSymlink("other.txt", kRunMarkerFile);
}
bool PlantDanglingSymlink() {
  return WriteWholeFile("made.txt", "") && MakeUnixSymlink("made.txt", kRunMarkerFile) &&
         DeleteFileA("made.txt");
}
bool PlantFolder() {
  return WriteWholeFile("other.txt", kOther) && CreateDirectoryA(kRunMarkerFile, NULL);
}

const InPlace kInPlace[] = {
    {"a hard link to another file", PlantHardLink, false},
    {"a symbolic link to another file", PlantSymlink, false},
    {"a symbolic link to nothing", PlantDanglingSymlink, true},
    {"a folder", PlantFolder, false},
};

TEST(RunMarker, ALinkOrFolderInItsPlaceIsRefusedUntouchedAndSaidOnce) {
  for (const InPlace& c : kInPlace) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch("runmarker");
    // A marker made and removed first: the case before ended with a
    // refusal, said again only after a marker of ours was there.
    ASSERT_EQ(1, MarkRegulating());
    RemoveRunMarker();
    ASSERT_TRUE(c.plant());
    char text[LOG_LINE_SIZE];
    memset(text, 'x', sizeof text);
    // The start, then a run that regulates, refreshes and ends.
    EXPECT_EQ(0, ReportStaleRunMarker(text, sizeof text));
    EXPECT_STREQ("", text) << "no balloon for what is not a marker";
    EXPECT_EQ(0, MarkRegulating());
    EXPECT_EQ(0, RefreshRunMarker("12:00"));
    RemoveRunMarker();
    EXPECT_EQ(0, MarkRegulating());
    RemoveRunMarker();

    if (c.dangling) {
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("made.txt")) << "made through the link";
    } else {
      EXPECT_EQ(kOther, ReadWholeFile("other.txt"));
      EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kRunMarkerFile)) << "deleted";
    }
    std::vector<std::string> lines = Lines(ReadWholeFile("quorvel.log"));
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(IsStampedLine(lines[0], kRunMarkerRefused)) << lines[0];
  }
}

// Said again only after a marker of ours was there in between: every cycle
// tries the marker, and the guard process tries once more.
TEST(RunMarker, TheRefusalIsSaidAgainOnlyAfterTheNameWasClear) {
  ScratchDir scratch("runmarker");
  ASSERT_EQ(1, MarkRegulating());  // the case before may have ended refused
  RemoveRunMarker();
  ASSERT_TRUE(PlantHardLink());
  EXPECT_EQ(0, MarkRegulating());
  EXPECT_EQ(0, MarkRegulating());
  ASSERT_TRUE(DeleteFileA(kRunMarkerFile));  // the link, by the user
  EXPECT_EQ(1, MarkRegulating());
  RemoveRunMarker();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kRunMarkerFile));
  ASSERT_TRUE(CreateHardLinkA(kRunMarkerFile, "other.txt", NULL));
  RemoveRunMarker();
  EXPECT_EQ(kOther, ReadWholeFile("other.txt"));
  std::vector<std::string> lines = Lines(ReadWholeFile("quorvel.log"));
  ASSERT_EQ(2u, lines.size());
  for (const std::string& line : lines) EXPECT_TRUE(IsStampedLine(line, kRunMarkerRefused)) << line;
}

// While it is held, nobody can move it away or delete it to put a link in
// its place; others still read it. A marker this process never held (the
// guard's case) is removed by its name.
TEST(RunMarker, WhileHeldNobodyCanSwapItAndTheGuardsRemovalStillWorks) {
  ScratchDir scratch("runmarker");
  ASSERT_EQ(1, RefreshRunMarker("12:00"));
  EXPECT_FALSE(MoveFileA(kRunMarkerFile, "moved.run"));
  EXPECT_FALSE(DeleteFileA(kRunMarkerFile));
  EXPECT_EQ("12:00\r\n", ReadWholeFile(kRunMarkerFile));
  RemoveRunMarker();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kRunMarkerFile));

  ASSERT_TRUE(WriteWholeFile(kRunMarkerFile, "12:01\r\n"));  // left by the main process
  RemoveRunMarker();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kRunMarkerFile));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("quorvel.log")) << "nothing to say";
}

}  // namespace
