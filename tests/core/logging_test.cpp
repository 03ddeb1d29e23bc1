// The dialog's log: the file gets every line at once; the view gets them a
// line per WMU_LOG, in order, none lost when more wait than the queue holds.
#include <string>
#include <vector>

#include "tests/core/dialog_fixture.h"

namespace {

using Texts = std::vector<std::string>;

class LogTest : public DialogTest {
 protected:
  // Hands the waiting WMU_LOG messages to the dialog, as its procedure would.
  int DeliverLogMessages() {
    MSG m;
    int n = 0;
    while (PeekMessageA(&m, dialog.window, WMU_LOG, WMU_LOG, PM_REMOVE)) {
      dialog.HandleMessage(dialog.window, m.message, m.wParam, m.lParam);
      n++;
    }
    return n;
  }
  // The view as it stands, nothing waiting shown.
  Texts View() { return LoggedTexts(ControlText(dialog.window, IDC_LOG)); }
};

TEST_F(LogTest, TheFileAtOnceTheViewALinePerMessage) {
  dialog.AppendLog("one");
  dialog.AppendLog("two");
  EXPECT_EQ((Texts{"one", "two"}), LoggedTexts(ReadWholeFile("quorvel.log")));
  EXPECT_EQ(Texts{}, View());
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, dialog.window, WMU_LOG, WMU_LOG, PM_REMOVE));
  dialog.HandleMessage(dialog.window, m.message, m.wParam, m.lParam);
  EXPECT_EQ((Texts{"one"}), View());
  EXPECT_EQ(1, DeliverLogMessages()) << "the first asked for the next";
  EXPECT_EQ((Texts{"one", "two"}), View());
  EXPECT_EQ(0, DeliverLogMessages());
  EXPECT_EQ(ReadWholeFile("quorvel.log"), ControlText(dialog.window, IDC_LOG));
}

TEST_F(LogTest, MoreThanTheQueueHoldsShowsTheOldestAtOnce) {
  Texts all;
  for (int i = 0; i < LOG_QUEUE_LINES + 3; i++) {
    all.push_back("line " + std::to_string(i));
    dialog.AppendLog(all.back().c_str());
  }
  EXPECT_EQ(Texts(all.begin(), all.begin() + 3), View());
  while (DeliverLogMessages() > 0) {
  }
  EXPECT_EQ(all, View());
  EXPECT_EQ(ReadWholeFile("quorvel.log"), ControlText(dialog.window, IDC_LOG));
}

// A log file held by another program without sharing: every line still
// reaches the view; the failure is said there and on the status line once,
// and again only after a line got through.
TEST_F(LogTest, AFailingFileIsSaidInTheViewAndTheStatusLineOnce) {
  const std::string kSaid =
      "无法写入日志文件 quorvel.log (被其他程序占用): 记录只显示在窗口中, 直到能再写入";
  dialog.AppendLog("before");  // whatever the tests before left to say
  SetDlgItemTextA(dialog.window, IDC_STATUS, "status");
  HANDLE holder = CreateFileA("quorvel.log", GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  dialog.AppendLog("one");
  EXPECT_EQ(kSaid, Text(IDC_STATUS));
  SetDlgItemTextA(dialog.window, IDC_STATUS, "status");  // the next reading's
  dialog.AppendLog("two");
  EXPECT_EQ("status", Text(IDC_STATUS));
  CloseHandle(holder);
  dialog.AppendLog("three");
  holder = CreateFileA("quorvel.log", GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  dialog.AppendLog("four");
  EXPECT_EQ(kSaid, Text(IDC_STATUS));
  CloseHandle(holder);
  EXPECT_EQ((Texts{"before", "one", kSaid, "two", "three", "four", kSaid}),
            LoggedTexts(Text(IDC_LOG)));
  EXPECT_EQ((Texts{"before", "three"}), LoggedTexts(ReadWholeFile("quorvel.log")));
}

}  // namespace
