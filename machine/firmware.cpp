// The verdict over the identity and the DSDT's bytes, and its reason for the
// log and the status line.
#include "machine/firmware.h"

#include <stdio.h>
#include <string.h>

#include "machine/aml.h"
#include "text/boundedtext.h"
#include "text/format.h"

namespace {

const uint32_t kFanLevelRegister = 0x2F;
const uint32_t kFanSelectRegister = 0x31;

const char* AmlFault(AmlOutcome outcome) {
  switch (outcome) {
    case AML_NOT_DSDT:
      return "没有 DSDT 表头";
    case AML_TRUNCATED:
      return "表长超出数据";
    case AML_BAD_CHECKSUM:
      return "校验和不符";
    case AML_TOO_DEEP:
      return "嵌套过深";
    default:
      return "结构损坏";
  }
}

void Verdict(FirmwareCheck& out, FirmwareVerdict verdict) {
  out.verdict = verdict;
  out.may_write = verdict == FIRMWARE_CHECKED || verdict == FIRMWARE_UNCHECKED;
}

// The length of a header text without its blank padding.
int Unpadded(const char* text) {
  int n = (int)strlen(text);
  while (n > 0 && text[n - 1] == ' ') n--;
  return n;
}

// What the table declares, into `out`; 1 when it reads as AML.
int ReadTable(const uint8_t* aml, size_t size, FirmwareCheck& out, AmlOutcome& outcome) {
  AmlScan scan;
  ReadAml(aml, size, scan);
  outcome = scan.outcome;
  if (scan.outcome != AML_NOT_DSDT)
    FormatText(out.table, sizeof out.table, "%.*s %.*s %08X", Unpadded(scan.oem_id), scan.oem_id,
               Unpadded(scan.table_id), scan.table_id, (unsigned)scan.oem_revision);
  out.aml_read = scan.outcome == AML_READ;
  if (!out.aml_read) return 0;
  out.ec_regions = scan.region_count;
  out.ec_fields = scan.field_count;
  for (int i = 0; i < scan.field_count; i++) {
    const AmlField& f = scan.fields[i];
    int64_t reg = EcFieldRegister(scan, f);
    if (reg == kFanSelectRegister && !out.field_31[0]) memcpy(out.field_31, f.name, 5);
    if (memcmp(f.name, "HFSP", 4) != 0) continue;
    // The one at the fan byte wins over any elsewhere.
    if (out.hfsp_found && out.hfsp_offset == kFanLevelRegister && out.hfsp_width == 8) continue;
    out.hfsp_found = 1;
    out.hfsp_offset = reg < 0 ? 0xFFFFFFFFu : (uint32_t)reg;
    out.hfsp_width = (int)f.bit_width;
  }
  return 1;
}

}  // namespace

const char* FirmwareVerdictName(FirmwareVerdict verdict) {
  switch (verdict) {
    case FIRMWARE_CHECKED:
      return "CHECKED";
    case FIRMWARE_UNCHECKED:
      return "UNCHECKED";
    case FIRMWARE_NOT_THINKPAD:
      return "NOT_THINKPAD";
    case FIRMWARE_OTHER_INTERFACE:
      return "OTHER_INTERFACE";
    case FIRMWARE_NO_HFSP:
      return "NO_HFSP";
    case FIRMWARE_BAD_AML:
      return "BAD_AML";
  }
  return "?";
}

void CheckFirmwareTable(const MachineIdentity& id, const ModelTraits* model, const uint8_t* aml,
                        size_t size, FirmwareCheck& out) {
  memset(&out, 0, sizeof out);
  out.dsdt_found = aml != nullptr;
  out.dsdt_size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)size;
  AmlOutcome outcome = AML_NOT_DSDT;
  int readable = aml && size <= FIRMWARE_DSDT_LIMIT && ReadTable(aml, size, out, outcome);
  char* reason = out.reason;
  const int room = sizeof out.reason;
  if (!IsThinkPad(id)) {
    Verdict(out, FIRMWARE_NOT_THINKPAD);
    AppendFormat(reason, room, "按机器标识不是 ThinkPad (制造商 \"%s\", 型号 \"%s\")",
                 id.manufacturer, id.version[0] ? id.version : id.product);
  } else if (model && model->other_interface) {
    Verdict(out, FIRMWARE_OTHER_INTERFACE);
    AppendFormat(reason, room, "%s 通过其他寄存器控制风扇, 0x2F 无此用途", model->models);
  } else if (!aml) {
    Verdict(out, FIRMWARE_UNCHECKED);
    AppendText(reason, room, "无法核对固件: 注册表中没有 DSDT");
  } else if (size > FIRMWARE_DSDT_LIMIT) {
    Verdict(out, FIRMWARE_BAD_AML);
    AppendFormat(reason, room, "DSDT 过大, 不予读取 (%u 字节)", (unsigned)out.dsdt_size);
  } else if (!readable) {
    Verdict(out, FIRMWARE_BAD_AML);
    AppendFormat(reason, room, "DSDT 无法作为 AML 读取 (%s)", AmlFault(outcome));
  } else if (!out.hfsp_found) {
    Verdict(out, FIRMWARE_NO_HFSP);
    AppendText(reason, room, "DSDT 的 EC 区域中没有 HFSP 字段");
  } else if (out.hfsp_offset != kFanLevelRegister || out.hfsp_width != 8) {
    Verdict(out, FIRMWARE_NO_HFSP);
    if (out.hfsp_offset == 0xFFFFFFFFu)
      AppendText(reason, room, "DSDT 的 HFSP 字段位置不明, 不在 EC 0x2F");
    else
      AppendFormat(reason, room, "DSDT 的 HFSP 字段在 EC 0x%02X (%d 位), 不在 0x2F",
                   (unsigned)out.hfsp_offset, out.hfsp_width);
  } else {
    Verdict(out, FIRMWARE_CHECKED);
    AppendText(reason, room, "固件已核对: DSDT 在 EC 0x2F 声明 HFSP");
  }
}
