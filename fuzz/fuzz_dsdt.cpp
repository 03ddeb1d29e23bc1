// The DSDT reader and the firmware verdict over any bytes. The first byte
// chooses how much of a header the harness makes right (the signature, the
// length, the checksum), so the fuzzer reaches the body as well as the
// header's faults. libFuzzer's buffer is exactly the input's size: a read
// past the table is a sanitizer report. Whatever the bytes, the verdict is
// watch only, or a field HFSP the table really declares at 0x2F.
#include <string.h>

#include <vector>

#include "fuzz/fuzz_input.h"
#include "machine/aml.h"
#include "machine/firmware.h"

namespace {

void CheckScan(const AmlScan& scan) {
  FUZZ_CHECK(scan.outcome >= AML_READ && scan.outcome <= AML_TOO_DEEP);
  FUZZ_CHECK(scan.region_count >= 0 && scan.region_count <= AML_MAX_REGIONS);
  FUZZ_CHECK(scan.field_count >= 0 && scan.field_count <= AML_MAX_FIELDS);
  for (int i = 0; i < scan.field_count; i++) {
    FUZZ_CHECK(scan.fields[i].region < scan.region_count);
    FUZZ_CHECK(strlen(scan.fields[i].name) == 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t how = data[0];
  std::vector<uint8_t> table(data + 1, data + size);
  if ((how & 1) && table.size() >= 4) memcpy(table.data(), "DSDT", 4);
  if ((how & 2) && table.size() >= 8) {
    uint32_t n = (uint32_t)table.size();
    for (int i = 0; i < 4; i++) table[4 + i] = (uint8_t)(n >> (8 * i));
  }
  if ((how & 4) && table.size() >= 10) {
    table[9] = 0;
    uint8_t sum = 0;
    for (uint8_t b : table) sum = (uint8_t)(sum + b);
    table[9] = (uint8_t)(0x100 - sum);
  }
  // Exactly the table on the heap; an empty one is no buffer at all.
  uint8_t* exact = table.empty() ? nullptr : new uint8_t[table.size()];
  if (exact) memcpy(exact, table.data(), table.size());

  static AmlScan scan;
  ReadAml(exact, table.size(), scan);
  CheckScan(scan);

  MachineIdentity t43;
  memset(&t43, 0, sizeof t43);
  strcpy(t43.bios_version, "1YET65WW (1.29 )");
  strcpy(t43.manufacturer, "IBM");
  strcpy(t43.version, "ThinkPad T43");
  FirmwareCheck check;
  CheckFirmwareTable(t43, nullptr, exact ? exact : (const uint8_t*)"", table.size(), check);
  FUZZ_CHECK(memchr(check.reason, 0, sizeof check.reason) != nullptr && check.reason[0]);
  FUZZ_CHECK(check.may_write == (check.verdict == FIRMWARE_CHECKED));
  if (check.may_write) {
    // Only a field the table declares, at the fan byte, lets it write.
    FUZZ_CHECK(scan.outcome == AML_READ);
    FUZZ_CHECK(check.hfsp_found && check.hfsp_offset == 0x2F && check.hfsp_width == 8);
    const AmlField* hfsp = FindEcField(scan, "HFSP");
    FUZZ_CHECK(hfsp != nullptr);
    FUZZ_CHECK(memmem(table.data(), table.size(), "HFSP", 4) != nullptr);
  } else {
    FUZZ_CHECK(check.verdict == FIRMWARE_NO_HFSP || check.verdict == FIRMWARE_BAD_AML);
    FUZZ_CHECK((check.verdict == FIRMWARE_BAD_AML) == (scan.outcome != AML_READ));
  }
  delete[] exact;
  return 0;
}
