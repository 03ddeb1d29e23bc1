// The message box of a start over PawnIO that failed: the two fixed lines,
// the step with its error and one advice; both backends' lines after auto
// found neither; WinIo's box alone where PawnIO is simply not there.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "ec/pawniofailure.h"
#include "tests/ec/winio_box_texts.h"

namespace {

using namespace box_text;

PortStartFailure Start(int tried, int pawnio_step, uint32_t pawnio_error, int winio_step = 0,
                       uint32_t winio_error = 0, uint32_t module_size = 0) {
  PortStartFailure f;
  memset(&f, 0, sizeof f);
  f.tried = tried;
  f.pawnio.step = pawnio_step;
  f.pawnio.error = pawnio_error;
  f.pawnio.module_size = module_size;
  f.winio.step = winio_step;
  f.winio.error = winio_error;
  strcpy(f.winio.dll, "WinIo.dll");
  return f;
}

std::string Box(const PortStartFailure& f) {
  char text[PORT_BOX_TEXT_SIZE];
  memset(text, 'x', sizeof text);
  ComposePortBoxText(text, sizeof text, f, "P 的原因。\r\n", "W 的原因。\r\n");
  return text;
}

TEST(PawnIoFailureText, EachStepSaysWhatFailedWhyAndWhatToDo) {
  const int kPawn = PORT_TRIED_PAWNIO, kBoth = PORT_TRIED_PAWNIO | PORT_TRIED_WINIO;
  const std::string kNoDevice = std::string(kPawnNoDevice) + ", Windows 错误 ";
  const std::string kNoWinIo =
      "程序文件夹中没有 WinIo.dll 或 WinIo32.dll, Windows 错误 126: W 的原因。\r\n";
  struct Case {
    const char* name;
    PortStartFailure failure;
    std::string lines;  // below the fixed ones and the blank line
  } cases[] = {
      {"not installed", Start(kPawn, PAWNIO_NO_DEVICE, 2),
       kNoDevice + "2: P 的原因。\r\n" + kPawnNotInstalled},
      {"not administrator", Start(kPawn, PAWNIO_NO_DEVICE, 5),
       kNoDevice + "5: P 的原因。\r\n" + kPawnAdmin},
      {"another open error: the number alone", Start(kPawn, PAWNIO_NO_DEVICE, 31),
       kNoDevice + "31: P 的原因。"},
      {"no module file", Start(kPawn, PAWNIO_NO_MODULE, 2),
       "程序文件夹中没有 LpcACPIEC.bin, Windows 错误 2: P 的原因。\r\n" + std::string(kPawnModule)},
      {"module unreadable", Start(kPawn, PAWNIO_NO_MODULE, 5),
       "无法读取 LpcACPIEC.bin, Windows 错误 5: P 的原因。\r\n" + std::string(kPawnModule)},
      {"module too large", Start(kPawn, PAWNIO_MODULE_TOO_BIG, 223, 0, 0, 300000),
       "LpcACPIEC.bin 过大 (300000 字节, 最多 262144 字节), Windows 错误 223: P 的原因。\r\n" +
           std::string(kPawnModule)},
      {"module refused", Start(kPawn, PAWNIO_MODULE_REFUSED, 577),
       "PawnIO 拒绝加载 LpcACPIEC.bin, Windows 错误 577: P 的原因。\r\n" +
           std::string(kPawnRefused)},
      {"auto, neither there", Start(kBoth, PAWNIO_NO_DEVICE, 2, WINIO_NO_DLL, 126),
       kNoDevice + "2: P 的原因。\r\n" + kPawnNotInstalled + "\r\n" + kNoWinIo + kNoDll},
      {"auto, PawnIO there but denied, no WinIo",
       Start(kBoth, PAWNIO_NO_DEVICE, 5, WINIO_NO_DLL, 126),
       kNoDevice + "5: P 的原因。\r\n" + kPawnAdmin + "\r\n" + kNoWinIo + kNoDll},
      {"auto, PawnIO denied, WinIo failed too",
       Start(kBoth, PAWNIO_NO_DEVICE, 5, WINIO_START_FAILED, 5),
       kNoDevice + "5: P 的原因。\r\n" + kPawnAdmin +
           "\r\nWinIo.dll 的 InitializeWinIo 失败, Windows 错误 5: W 的原因。\r\n" + kAdmin},
      // No PawnIO, a WinIo DLL that failed: its box as it always was.
      {"auto, no PawnIO, WinIo failed", Start(kBoth, PAWNIO_NO_DEVICE, 2, WINIO_START_FAILED, 5),
       "WinIo.dll 的 InitializeWinIo 失败, Windows 错误 5: W 的原因。\r\n" + std::string(kAdmin)},
      {"winio alone", Start(PORT_TRIED_WINIO, 0, 0, WINIO_NO_DLL, 126), kNoWinIo + kNoDll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kHead + c.lines, Box(c.failure));
  }
}

TEST(PawnIoFailureText, TheBoxIsCutToItsBufferNeverOverrun) {
  std::string long_text(WINIO_SYSTEM_TEXT_SIZE - 1, 'z');
  PortStartFailure f =
      Start(PORT_TRIED_PAWNIO | PORT_TRIED_WINIO, PAWNIO_NO_DEVICE, 5, WINIO_NO_DLL, 126);
  char text[PORT_BOX_TEXT_SIZE];
  ComposePortBoxText(text, sizeof text, f, long_text.c_str(), long_text.c_str());
  std::string box = text;
  EXPECT_EQ(2u, (size_t)std::count(box.begin(), box.end(), 'z') / long_text.size());
  EXPECT_EQ(kNoDll, box.substr(box.size() - strlen(kNoDll)));
  char small[8];
  memset(small, 'x', sizeof small);
  ComposePortBoxText(small, sizeof small, f, "", "");
  EXPECT_STREQ("Error d", small);
}

}  // namespace
