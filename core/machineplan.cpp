#include "core/machineplan.h"

#include <stdio.h>
#include <string.h>

#include "text/boundedtext.h"
#include "text/format.h"

namespace {

char* NextLine(MachinePlan& out) { return out.lines[out.line_count++]; }

const char* OrNone(const char* text) { return text[0] ? text : "-"; }

void ModelLine(const ModelTraits* model, char* line) {
  if (!model) {
    FormatText(line, MACHINE_LINE_SIZE, "型号表: 未列出 (按单风扇处理)");
    return;
  }
  FormatText(line, MACHINE_LINE_SIZE, "型号表: %s (%s):", model->bios_prefix, model->models);
  if (model->dual_fan) AppendText(line, MACHINE_LINE_SIZE, " 双风扇");
  if (model->second_tach) AppendText(line, MACHINE_LINE_SIZE, " 第二转速");
  if (model->other_interface) AppendText(line, MACHINE_LINE_SIZE, " 其他接口 (0x2F 无效)");
  if (model->start_quirk) AppendText(line, MACHINE_LINE_SIZE, " 启动时 0x2F 可能为 0x07");
}

}  // namespace

int FormatRevisionLine(char* out, size_t size, const EcMachine& ec) {
  if (ec.revision_state == EC_REVISION_READ)
    FormatText(out, size, "EC 版本 (0xEF): 0x%02x, %d 个温度感应器", (unsigned)ec.revision,
               ec.eight_sensors ? 8 : 12);
  else if (ec.revision_state == EC_REVISION_FAILED)
    FormatText(out, size, "EC 版本 (0xEF): 无法读取, 按 12 个温度感应器");
  else
    return 0;
  return 1;
}

void PlanMachine(const MachineIdentity& id, const ModelTraits* model, const FirmwareCheck& check,
                 int trust_ec, MachinePlan& out) {
  memset(&out, 0, sizeof out);
  FormatText(NextLine(out), MACHINE_LINE_SIZE, "机器: %s / %s / %s / %s, BIOS %s",
             OrNone(id.manufacturer), OrNone(id.family), OrNone(id.version), OrNone(id.product),
             OrNone(id.bios_version));
  ModelLine(model, NextLine(out));

  out.ec.revision_state = EC_REVISION_WANTED;

  int other_interface =
      check.verdict == FIRMWARE_OTHER_INTERFACE || (model && model->other_interface);
  int trusted = !check.may_write && trust_ec == 1 && !other_interface;
  out.ec.may_write = (check.may_write && !other_interface) || trusted;
  out.watch_only = !out.ec.may_write;
  char* line = NextLine(out);
  if (trusted)
    FormatText(line, MACHINE_LINE_SIZE, "固件检查: %s; TrustEc=1: 仍然调节风扇", check.reason);
  else if (out.watch_only)
    FormatText(line, MACHINE_LINE_SIZE, "固件检查: %s; 只监视, 不写 EC", check.reason);
  else
    FormatText(line, MACHINE_LINE_SIZE, "固件检查: %s", check.reason);
  if (out.watch_only) FormatText(out.watch_reason, sizeof out.watch_reason, "%s", check.reason);

  // Nothing of the model's way of writing matters where nothing is written.
  if (out.ec.may_write && model) {
    out.ec.dual_fan = model->dual_fan;
    out.ec.second_tach = model->second_tach;
    out.start_quirk = model->start_quirk;
  }
}
