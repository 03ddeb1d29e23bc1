// The probe's command line and its report's lines.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "app/probereport.h"

namespace {

TEST(ProbeArgument, IsSlashProbeAlone) {
  struct Case {
    const char* arguments;
    int probe;
  } cases[] = {
      {"/probe", 1},  {"  /PROBE\t", 1}, {"/Probe ", 1}, {"", 0},       {nullptr, 0},
      {"/probes", 0}, {"/probe x", 0},   {"probe", 0},   {"-probe", 0}, {"/prob", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.probe, IsProbeArgument(c.arguments)) << (c.arguments ? c.arguments : "(null)");
}

ProbeFacts Facts() {
  ProbeFacts f;
  memset(&f, 0, sizeof f);
  strcpy(f.windows, "5.1 build 2600 Service Pack 3");
  f.backend = "WinIo";
  strcpy(f.id.bios_version, "N1EET82W (1.55 )");
  strcpy(f.id.manufacturer, "LENOVO");
  f.firmware.verdict = FIRMWARE_NO_HFSP;
  strcpy(f.firmware.reason, "DSDT 的 EC 区域中没有 HFSP 字段");
  f.firmware.dsdt_found = 1;
  f.firmware.dsdt_size = 4096;
  f.firmware.aml_read = 1;
  strcpy(f.firmware.table, "LENOVO TP-N1E 00001550");
  for (int i = 0; i < PROBE_REGISTER_COUNT; i++) {
    f.read[i] = 1;
    f.value[i] = (uint8_t)(0xA0 + i);
  }
  return f;
}

TEST(ProbeReport, ShowsEveryRegisterAndWhereAReadFailed) {
  ProbeFacts f = Facts();
  f.read[1] = 0;   // 0x31
  f.read[20] = 0;  // 0xEF
  f.windows_64 = 1;
  static const ModelTraits p50 = {"N1E", "P50", 1, 0, 0, 0};
  f.model = &p50;
  char text[PROBE_REPORT_SIZE];
  ComposeProbeReport(f, text, sizeof text);
  std::string report = text;
  for (const char* line : {
           "Windows: 5.1 build 2600 Service Pack 3, 64-bit (the program runs as 32-bit)",
           "Backend: WinIo",
           "Model table: N1E (P50): dual fan yes, second tachometer no, other interface no, start "
           "quirk no",
           "DSDT: 4096 bytes, LENOVO TP-N1E 00001550, read as AML, 0 EC regions, 0 EC fields",
           "HFSP: none",
           "Firmware check: NO_HFSP: DSDT 的 EC 区域中没有 HFSP 字段",
           "EC revision (0xEF): --",
           "Verified reading: failed (no two passes agreed)",
           "  2F: A0",
           "  31: --",
           "  84: A2 A3",
           "  78: A4 A5 A6 A7 A8 A9 AA AB",
           "  C0: AC AD AE AF B0 B1 B2 B3",
           "  EF: --",
       })
    EXPECT_NE(std::string::npos, report.find(std::string("\r\n") + line + "\r\n")) << line << "\n"
                                                                                   << report;
}

TEST(ProbeReport, WithoutTheDriverSaysWhyAndNoRegister) {
  ProbeFacts f = Facts();
  strcpy(f.driver_failure, "WinIo.dll 缺少导出函数 SetPortVal");
  char text[PROBE_REPORT_SIZE];
  ComposeProbeReport(f, text, sizeof text);
  std::string report = text;
  EXPECT_NE(std::string::npos,
            report.find("\r\nBackend: WinIo, not started: WinIo.dll 缺少导出函数 SetPortVal\r\n"));
  EXPECT_NE(std::string::npos, report.find("\r\nModel table: not named (one fan, as the T43)\r\n"));
  EXPECT_EQ(report.size() - strlen("EC: not read\r\n"), report.rfind("EC: not read\r\n"));
  EXPECT_EQ(std::string::npos, report.find("2F:"));
}

}  // namespace
