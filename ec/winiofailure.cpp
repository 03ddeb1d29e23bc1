#include "ec/winiofailure.h"
#include "text/format.h"

#include <stdio.h>
#include <string.h>

namespace {

// Windows error numbers the advice tells apart (winerror.h).
enum : uint32_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kVirusInfected = 225,
  kInvalidImageHash = 577,
  kServiceMarkedForDelete = 1072,
  kDriverBlocked = 1275,
};

const char kHead[] =
    "Error during initialization of WinIo Driver.\r\n"
    "(winio.sys missing in app folder or failed to load)";

// Bytes of `text` without its trailing line breaks and blanks.
size_t Trimmed(const char* text) {
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) n--;
  return n;
}

}  // namespace

// Every advice names a step the user can take; none says to switch a
// protection off, since a blocked driver is a decision of the owner's.
const char* WinIoAdvice(const WinIoFailure& f) {
  switch (f.error) {
    case kAccessDenied:
      return "请以管理员身份运行 Quorvel (右键单击, 以管理员身份运行): "
             "只有管理员才能启动驱动程序。";
    case kDriverBlocked:
    case kInvalidImageHash:
    case kVirusInfected:
      return "驱动程序被 Windows 或杀毒软件阻止: 其保护历史记录或隔离区说明是哪个文件及原因。";
    case kServiceMarkedForDelete:
      return "驱动程序的服务仍标记为删除: 请重新启动 Windows, 然后再启动 Quorvel。";
  }
  switch (f.step) {
    case WINIO_NO_DLL:
      return "请将 WinIo.dll 和 WinIo.sys 放入程序文件夹 (杀毒软件可能已将其删除)。";
    case WINIO_NO_EXPORT:
      return "此 DLL 不是 WinIo 端口驱动程序: 请将该驱动程序的 WinIo.dll 和 WinIo.sys "
             "放入程序文件夹。";
    case WINIO_START_FAILED:
      if (f.error == kFileNotFound || f.error == kPathNotFound)
        return "缺少驱动程序文件: 请将 WinIo.sys (用 WinIo32.dll 时为 WinIo32.sys) 放入程序文件夹, "
               "与 DLL 放在一起。";
      break;
  }
  return NULL;
}

void ComposeWinIoBoxText(char* text, size_t size, const WinIoFailure& f, const char* system_text) {
  if (size == 0) return;
  char step[64];
  switch (f.step) {
    case WINIO_NO_DLL:
      FormatText(step, sizeof step, "%s", "程序文件夹中没有 WinIo.dll 或 WinIo32.dll");
      break;
    case WINIO_LOAD_FAILED:
      FormatText(step, sizeof step, "无法加载 %s", f.dll);
      break;
    case WINIO_NO_EXPORT:
      FormatText(step, sizeof step, "%s 缺少导出函数 %s", f.dll, f.symbol);
      break;
    default:
      FormatText(step, sizeof step, "%s 的 InitializeWinIo 失败", f.dll);
      break;
  }
  char reason[WINIO_SYSTEM_TEXT_SIZE + 32];
  size_t n = system_text ? Trimmed(system_text) : 0;
  if (f.error == 0)
    FormatText(reason, sizeof reason, "%s", "Windows 错误 0 (未给出原因)");
  else if (n == 0)
    FormatText(reason, sizeof reason, "Windows 错误 %lu", (unsigned long)f.error);
  else
    FormatText(reason, sizeof reason, "Windows 错误 %lu: %.*s", (unsigned long)f.error, (int)n,
               system_text);
  const char* advice = WinIoAdvice(f);
  FormatText(text, size, "%s\r\n\r\n%s, %s%s%s", kHead, step, reason, advice ? "\r\n" : "",
             advice ? advice : "");
}
