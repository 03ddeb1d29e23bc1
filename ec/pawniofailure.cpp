#include "ec/pawniofailure.h"
#include "text/format.h"

#include <stdio.h>

namespace {

// Windows error numbers the texts tell apart (winerror.h).
enum : uint32_t { kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5 };

bool NotFound(uint32_t error) { return error == kFileNotFound || error == kPathNotFound; }

}  // namespace

const char* PawnIoAdvice(const PawnIoFailure& f) {
  switch (f.step) {
    case PAWNIO_NO_DEVICE:
      if (f.error == kAccessDenied)
        return "请以管理员身份运行 Quorvel (右键单击, 以管理员身份运行): "
               "只有管理员才能打开 PawnIO 设备。";
      if (NotFound(f.error))
        return "PawnIO 未安装: 请运行 PawnIO 的安装程序 (Windows 10 1809 或更高版本, 64 位), "
               "然后再启动 Quorvel。";
      break;
    case PAWNIO_NO_MODULE:
    case PAWNIO_MODULE_TOO_BIG:
      return "请将 PawnIO 模块 LpcACPIEC.bin (PawnIO.Modules 的签名发布文件) 放入程序文件夹。";
    case PAWNIO_MODULE_REFUSED:
      return "PawnIO 只加载签名的模块: 请使用 PawnIO.Modules 发布的 LpcACPIEC.bin, "
             "不要用自己编译或修改过的文件。";
  }
  return NULL;
}

namespace {

void ComposePawnIoStepText(char* text, size_t size, const PawnIoFailure& f,
                           const char* system_text) {
  char step[96];
  switch (f.step) {
    case PAWNIO_NO_DEVICE:
      FormatText(step, sizeof step, "%s", "无法打开 PawnIO 设备 \\\\.\\PawnIO");
      break;
    case PAWNIO_NO_MODULE:
      FormatText(step, sizeof step, "%s",
                 NotFound(f.error) ? "程序文件夹中没有 LpcACPIEC.bin" : "无法读取 LpcACPIEC.bin");
      break;
    case PAWNIO_MODULE_TOO_BIG:
      FormatText(step, sizeof step, "LpcACPIEC.bin 过大 (%lu 字节, 最多 %d 字节)",
                 (unsigned long)f.module_size, (int)PAWNIO_MODULE_LIMIT);
      break;
    default:
      FormatText(step, sizeof step, "%s", "PawnIO 拒绝加载 LpcACPIEC.bin");
      break;
  }
  ComposeFailureLines(text, size, step, f.error, system_text, PawnIoAdvice(f));
}

}  // namespace

void ComposePortBoxText(char* text, size_t size, const PortStartFailure& f,
                        const char* pawnio_system_text, const char* winio_system_text) {
  if (size == 0) return;
  // Auto on a machine without PawnIO whose WinIo DLL is there but failed:
  // that failure is the whole story, told as it always was.
  bool no_pawnio = f.pawnio.step == PAWNIO_NO_DEVICE && NotFound(f.pawnio.error);
  bool winio_found = (f.tried & PORT_TRIED_WINIO) && f.winio.step != WINIO_NO_DLL;
  if (!(f.tried & PORT_TRIED_PAWNIO) || (no_pawnio && winio_found)) {
    ComposeWinIoBoxText(text, size, f.winio, winio_system_text);
    return;
  }
  char pawnio[WINIO_BOX_TEXT_SIZE];
  ComposePawnIoStepText(pawnio, sizeof pawnio, f.pawnio, pawnio_system_text);
  char winio[WINIO_BOX_TEXT_SIZE] = "";
  if (f.tried & PORT_TRIED_WINIO)
    ComposeWinIoStepText(winio, sizeof winio, f.winio, winio_system_text);
  FormatText(text, size, "%s\r\n\r\n%s%s%s", WinIoBoxHead(), pawnio, winio[0] ? "\r\n" : "", winio);
}
