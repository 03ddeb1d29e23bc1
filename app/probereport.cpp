#include "app/probereport.h"

#include <string.h>

#include "res/version.h"
#include "text/boundedtext.h"

const uint8_t kProbeRegisters[PROBE_REGISTER_COUNT] = {
    0x2F, 0x31, 0x84, 0x85, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    0x7F, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xEF,
};

namespace {

const char* YesNo(int v) { return v ? "yes" : "no"; }

// The raw value of `reg` as two hex digits, "--" when its read failed.
void AppendRegister(char* out, int size, const ProbeFacts& f, int reg) {
  for (int i = 0; i < PROBE_REGISTER_COUNT; i++)
    if (kProbeRegisters[i] == reg) {
      if (f.read[i])
        AppendFormat(out, size, " %02X", f.value[i]);
      else
        AppendText(out, size, " --");
      return;
    }
}

void AppendRow(char* out, int size, const ProbeFacts& f, int first, int count) {
  AppendFormat(out, size, "  %02X:", first);
  for (int reg = first; reg < first + count; reg++) AppendRegister(out, size, f, reg);
  AppendText(out, size, "\r\n");
}

}  // namespace

void ComposeProbeReport(const ProbeFacts& f, char* out, int size) {
  out[0] = '\0';
  AppendText(out, size,
             "Quorvel 探测报告: 只读了 EC, 没有写入. 其他型号的用户请把本文件附在问题报告中.\r\n");
  AppendFormat(out, size, "Program: Quorvel%s /probe\r\n", QUORVEL_VERSION);
  AppendFormat(out, size, "Windows: %s, %s\r\n", f.windows,
               f.windows_64 ? "64-bit (the program runs as 32-bit)" : "32-bit");
  AppendFormat(out, size, "Backend: %s%s%s\r\n", f.backend,
               f.driver_failure[0] ? ", not started: " : "", f.driver_failure);
  AppendFormat(out, size, "BIOSVersion: %s\r\n", f.id.bios_version);
  AppendFormat(out, size, "SystemManufacturer: %s\r\n", f.id.manufacturer);
  AppendFormat(out, size, "SystemFamily: %s\r\n", f.id.family);
  AppendFormat(out, size, "SystemVersion: %s\r\n", f.id.version);
  AppendFormat(out, size, "SystemProductName: %s\r\n", f.id.product);
  if (f.model)
    AppendFormat(out, size,
                 "Model table: %s (%s): dual fan %s, second tachometer %s, other interface %s, "
                 "start quirk %s\r\n",
                 f.model->bios_prefix, f.model->models, YesNo(f.model->dual_fan),
                 YesNo(f.model->second_tach), YesNo(f.model->other_interface),
                 YesNo(f.model->start_quirk));
  else
    AppendText(out, size, "Model table: not named (one fan, as the T43)\r\n");

  const FirmwareCheck& c = f.firmware;
  if (!c.dsdt_found)
    AppendText(out, size, "DSDT: not in the registry\r\n");
  else
    AppendFormat(out, size, "DSDT: %u bytes, %s, %s, %d EC regions, %d EC fields\r\n",
                 (unsigned)c.dsdt_size, c.table[0] ? c.table : "no header",
                 c.aml_read ? "read as AML" : "not readable as AML", c.ec_regions, c.ec_fields);
  if (c.hfsp_found && c.hfsp_offset != 0xFFFFFFFFu)
    AppendFormat(out, size, "HFSP: EC 0x%02X, %d bits\r\n", (unsigned)c.hfsp_offset, c.hfsp_width);
  else
    AppendFormat(out, size, "HFSP: %s\r\n", c.hfsp_found ? "at no known register" : "none");
  AppendFormat(out, size, "EC 0x31 field: %s\r\n", c.field_31[0] ? c.field_31 : "none");
  AppendFormat(out, size, "Firmware check: %s: %s\r\n", FirmwareVerdictName(c.verdict), c.reason);

  if (f.driver_failure[0]) {
    AppendText(out, size, "EC: not read\r\n");
    return;
  }
  char revision[8] = "";
  AppendRegister(revision, sizeof revision, f, 0xEF);
  AppendFormat(out, size, "EC revision (0xEF):%s\r\n", revision);
  if (f.verified) {
    const EcSnapshot& r = f.reading;
    AppendFormat(out, size, "Verified reading: fan 0x%02X, speed %u, temperatures", r.fan_control,
                 (unsigned)(r.fan_rpm_low | r.fan_rpm_high << 8));
    for (int i = 0; i < SensorCount(r); i++) AppendFormat(out, size, " %02X", r.sensor_temp[i]);
    AppendText(out, size, "\r\n");
  } else {
    AppendText(out, size, "Verified reading: failed (no two passes agreed)\r\n");
  }
  AppendText(out, size, "Registers (hex, -- where the read failed):\r\n");
  AppendRow(out, size, f, 0x2F, 1);
  AppendRow(out, size, f, 0x31, 1);
  AppendRow(out, size, f, 0x84, 2);
  AppendRow(out, size, f, 0x78, 8);
  AppendRow(out, size, f, 0xC0, 8);
  AppendRow(out, size, f, 0xEF, 1);
}

int IsProbeArgument(const char* arguments) {
  if (!arguments) return 0;
  while (*arguments == ' ' || *arguments == '\t') arguments++;
  if (!AsciiEqualNoCase(arguments, "/probe", 6)) return 0;
  for (const char* s = arguments + 6; *s; s++)
    if (*s != ' ' && *s != '\t') return 0;
  return 1;
}
