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
    EXPECT_EQ(c.set, SetControlText(GetDlgItem(dialog.window, c.control), c.wanted.c_str()))
        << c.shown << " -> " << c.wanted;
    EXPECT_EQ(c.set ? std::vector<int>{c.control} : std::vector<int>{}, watch.Take())
        << c.shown << " -> " << c.wanted;
    EXPECT_EQ(c.wanted, ControlText(dialog.window, c.control));
  }
  EXPECT_EQ(0, SetControlText(GetDlgItem(dialog.window, 4242), "no such control"));
}

// One edit of two dialogs, hidden and then shown, given each text in turn:
// one through SetControlText, the other set whole. Each step's control ends
// alike in both, set line by line where the step says so (the user first
// moving the caret to the end when it is `scrolled`).
struct Step {
  std::string text;
  bool by_line;
  bool scrolled;
};
void ExpectEndsAsWhenSetWhole(int control, const std::vector<Step>& steps) {
  RealDialog edited, whole;
  ASSERT_TRUE(edited.window != NULL && whole.window != NULL);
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
          SendDlgItemMessageA(w, control, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
          SendDlgItemMessageA(w, control, EM_SCROLLCARET, 0, 0);
        }
        ASSERT_GT(SendDlgItemMessageA(edited.window, control, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
      }
      TextSetWatch watch(edited.window, {control});
      bool same = ControlText(edited.window, control) == s.text;
      EXPECT_EQ(same ? 0 : 1, SetControlText(GetDlgItem(edited.window, control), s.text.c_str()));
      SetDlgItemTextA(whole.window, control, s.text.c_str());
      EXPECT_EQ(same ? std::vector<int>{} : std::vector<int>{control}, watch.Take());
      EXPECT_EQ(s.by_line || same ? 0 : 1, watch.TakeWholeSets());
      ASSERT_EQ(EditState(whole.window, control), EditState(edited.window, control));
    }
  }
}

// The temperature list as a reading changes it: a multi-line edit gets only
// its changed lines; a change of line count, a bare line feed or a line too
// wide for the control still sets the whole text.
TEST(SetControlTextTest, AMultiLineEditEndsAsWhenItsWholeTextWasSet) {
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
  ExpectEndsAsWhenSetWhole(
      IDC_TEMPERATURES,
      {
          {list(50, "48℃", 10), false, false},  // from empty: another line count
          {list(51, "48℃", 10), true, false},
          {list(51, "无", 10), true, false},
          {list(51, "无", 10) + "tail", true, false},   // the last line, after the final CR LF
          {list(51, "无", 10) + "tail", false, false},  // unchanged: not set at all
          {list(52, "49℃", 12), false, false},
          {list(52, "49℃", 12) + std::string(300, 'w'), true, false},  // wider than the control
          {list(53, "49℃", 12) + std::string(300, 'w'), true, false},
          {list(53, "49℃", 11) + "a\nb", false, false},  // a bare line feed
          {list(54, "50℃", 10), false, false},
          {"", false, false},
          {"x", true, false},
      });
}

// The status line is a single-line edit: its one line replaced in place,
// after the user scrolled it too.
TEST(SetControlTextTest, ASingleLineEditEndsAsWhenItsWholeTextWasSet) {
  const std::string wide = "风扇: 0x05 / 最高: 64℃ " + std::string(120, '9');
  ExpectEndsAsWhenSetWhole(
      IDC_STATUS, {
                      {"风扇: 0x80 / 最高: 43℃ (43 38 40 41 32 无 31 无 34 35 40 无)", true, false},
                      {"风扇: 0x00 / 最高: 56℃ (56 40 43 45 32 无 31 无 36 36 42 无)", true, false},
                      {wide, true, false},
                      {wide + "1", true, true},
                      {"short", true, true},
                      {"a\r\nb", false, false},  // not one line: set whole
                      {"", false, false},        // nor is what the control shows then
                      {"x", true, false},
                  });
}

}  // namespace
