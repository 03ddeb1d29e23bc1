// Setting a control's text only when it differs: what counts as the same
// text, and that nothing else is skipped.
#include "ui/controltext.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/dialogwindow.h"

namespace {

TEST(SetControlTextTest, SetsOnlyWhatDiffersFromTheControl) {
  RealDialog dialog;
  ASSERT_TRUE(dialog.window != NULL);
  const std::string long_text(1500, 'x');
  struct Case {
    int control;
    std::string shown, wanted;
    int set;
  };
  const Case cases[] = {
      {IDC_STATUS, "abc", "abc", 0},
      {IDC_STATUS, "abcd", "abc", 1},  // the wanted text a prefix of the shown one
      {IDC_STATUS, "ab", "abc", 1},
      {IDC_STATUS, "abc", "abC", 1},
      {IDC_STATUS, "", "", 0},
      {IDC_STATUS, "x", "", 1},
      {IDC_MAX_TEMP, "58℃", "58℃", 0},  // code page 936 through the control's own storage
      {IDC_MAX_TEMP, "58℃", "59℃", 1},
      {IDC_TEMPERATURES, "CPU 58℃ (0x78)\r\n", "CPU 58℃ (0x78)\r\n", 0},
      {IDC_LOG, long_text, long_text, 1},  // too long to compare: set all the same
  };
  for (const Case& c : cases) {
    SetDlgItemTextA(dialog.window, c.control, c.shown.c_str());
    TextSetWatch watch(dialog.window, {c.control});
    EXPECT_EQ(c.set, SetControlText(dialog.window, c.control, c.wanted.c_str()))
        << c.shown << " -> " << c.wanted;
    EXPECT_EQ(c.set ? std::vector<int>{c.control} : std::vector<int>{}, watch.Take())
        << c.shown << " -> " << c.wanted;
    EXPECT_EQ(c.wanted, ControlText(dialog.window, c.control));
  }
  EXPECT_EQ(0, SetControlText(dialog.window, 4242, "no such control"));
}

// The temperature list as a reading changes it: a multi-line edit gets only
// its changed lines, and ends exactly as when its whole text was set, shown
// or hidden; a change of line count, a bare line feed or a line too wide
// for the control still sets the whole text.
TEST(SetControlTextTest, AMultiLineEditEndsAsWhenItsWholeTextWasSet) {
  RealDialog edited, whole;
  ASSERT_TRUE(edited.window != NULL && whole.window != NULL);
  auto list = [](int cpu, const char* gpu, int lines) {
    std::string t;
    char line[64];
    for (int i = 0; i < lines; i++) {
      if (i == 3)
        snprintf(line, sizeof line, "GPU %s (0x7b)\r\n", gpu);
      else
        snprintf(line, sizeof line, "S%d %d℃ (0x%02x)\r\n", i, cpu + i, 0x78 + i);
      t += line;
    }
    return t;
  };
  struct Step {
    std::string text;
    bool by_line;  // edited line by line, without WM_SETTEXT
  };
  const Step steps[] = {
      {list(50, "48℃", 10), false},  // from empty: another line count
      {list(51, "48℃", 10), true},
      {list(51, "无", 10), true},
      {list(51, "无", 10) + "tail", true},   // the last line, after the final CR LF
      {list(51, "无", 10) + "tail", false},  // unchanged: not set at all
      {list(52, "49℃", 12), false},
      {list(52, "49℃", 12) + std::string(300, 'w'), true},  // wider than the control
      {list(53, "49℃", 12) + std::string(300, 'w'), true},
      {list(53, "49℃", 11) + "a\nb", false},  // a bare line feed
      {list(54, "50℃", 10), false},
      {"", false},
      {"x", true},
  };
  int step = 0;
  for (bool shown : {false, true}) {
    if (shown) {
      ShowWindow(edited.window, SW_SHOWNORMAL);
      ShowWindow(whole.window, SW_SHOWNORMAL);
    }
    for (const Step& s : steps) {
      SCOPED_TRACE(std::to_string(step++) + (shown ? " shown" : " hidden"));
      TextSetWatch watch(edited.window, {IDC_TEMPERATURES});
      bool same = ControlText(edited.window, IDC_TEMPERATURES) == s.text;
      EXPECT_EQ(same ? 0 : 1, SetControlText(edited.window, IDC_TEMPERATURES, s.text.c_str()));
      SetDlgItemTextA(whole.window, IDC_TEMPERATURES, s.text.c_str());
      EXPECT_EQ(same ? std::vector<int>{} : std::vector<int>{IDC_TEMPERATURES}, watch.Take());
      EXPECT_EQ(s.by_line || same ? 0 : 1, watch.TakeWholeSets());
      ASSERT_EQ(EditState(whole.window, IDC_TEMPERATURES),
                EditState(edited.window, IDC_TEMPERATURES));
    }
  }
}

// The status line is a single-line edit: one line replaced in place, which
// ends as the whole set does, after the user scrolled it too.
TEST(SetControlTextTest, ASingleLineEditEndsAsWhenItsWholeTextWasSet) {
  RealDialog edited, whole;
  ASSERT_TRUE(edited.window != NULL && whole.window != NULL);
  const std::string wide = "风扇: 0x05 / 最高: 64℃ " + std::string(120, '9');
  struct Step {
    std::string text;
    bool scrolled;  // the user moved the caret to the end first
    bool by_line;
  };
  const Step steps[] = {
      {"风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无)", false, true},
      {"风扇: 0x00 / 最高: 56℃ (56 40 43 45 32 无 31 无 36 36 42 无)", false, true},
      {wide, false, true},
      {wide + "1", true, true},
      {"short", true, true},
      {"a\r\nb", false, false},  // not one line: set whole
      {"", false, false},        // nor is what the control shows then
      {"x", false, true},
  };
  int step = 0;
  for (bool shown : {false, true}) {
    if (shown) {
      ShowWindow(edited.window, SW_SHOWNORMAL);
      ShowWindow(whole.window, SW_SHOWNORMAL);
    }
    for (const Step& s : steps) {
      SCOPED_TRACE(std::to_string(step++) + (shown ? " shown" : " hidden"));
      if (s.scrolled) {
        for (HWND w : {edited.window, whole.window}) {
          SendDlgItemMessageA(w, IDC_STATUS, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
          SendDlgItemMessageA(w, IDC_STATUS, EM_SCROLLCARET, 0, 0);
        }
        ASSERT_GT(SendDlgItemMessageA(edited.window, IDC_STATUS, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
      }
      TextSetWatch watch(edited.window, {IDC_STATUS});
      EXPECT_EQ(1, SetControlText(edited.window, IDC_STATUS, s.text.c_str()));
      SetDlgItemTextA(whole.window, IDC_STATUS, s.text.c_str());
      EXPECT_EQ(std::vector<int>{IDC_STATUS}, watch.Take());
      EXPECT_EQ(s.by_line ? 0 : 1, watch.TakeWholeSets());
      ASSERT_EQ(EditState(whole.window, IDC_STATUS), EditState(edited.window, IDC_STATUS));
    }
  }
}

}  // namespace
