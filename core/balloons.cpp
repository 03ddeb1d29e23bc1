#include "core/maindialog.h"
#include "ui/trayicon.h"

namespace {

struct BalloonLook {
  const char* title;
  DWORD icon;
};

// By BalloonKind.
const BalloonLook kLooks[BALLOON_KINDS] = {
    {"风扇命令失败", NIIF_ERROR},          // fan command failed
    {"读取错误过多", NIIF_WARNING},        // too many failed readings
    {"温度过高", NIIF_WARNING},            // temperature critical
    {"温度恢复正常", NIIF_INFO},           // temperature normal again
    {"上次运行未正常结束", NIIF_WARNING},  // the previous run did not end normally
};

}  // namespace

void MainDialog::Notify(int kind, const char* text) {
  if (!settings.balloons || !tray || kind < 0 || kind >= BALLOON_KINDS) return;
  if (!balloon_pacer.Allow(kind, GetTickCount())) return;
  tray->ShowBalloon(kLooks[kind].title, text, kLooks[kind].icon);
}

void MainDialog::ReportPreviousRun(const char* text) {
  if (text != NULL && text[0] != '\0') Notify(BALLOON_PREVIOUS_RUN, text);
}
