// The firmware's own word, checked before the program writes the EC for the
// first time: a ThinkPad by its identity, not a family of another interface,
// and a DSDT that declares an EmbeddedControl field HFSP at 0x2F.
#ifndef QUORVEL_MACHINE_FIRMWARE_H
#define QUORVEL_MACHINE_FIRMWARE_H

#include <stddef.h>
#include <stdint.h>

#include "machine/identity.h"
#include "machine/models.h"

enum FirmwareVerdict {
  FIRMWARE_CHECKED = 0,      // the DSDT declares HFSP at 0x2F: regulate
  FIRMWARE_UNCHECKED,        // a ThinkPad whose DSDT is not in the registry: regulate, one log line
  FIRMWARE_NOT_THINKPAD,     // watch only
  FIRMWARE_OTHER_INTERFACE,  // watch only
  FIRMWARE_NO_HFSP,          // a DSDT without the field, or with it elsewhere: watch only
  FIRMWARE_BAD_AML,          // a DSDT that cannot be read as AML: watch only
};

enum { FIRMWARE_REASON_TEXT = 256 };

struct FirmwareCheck {
  FirmwareVerdict verdict;
  int may_write;                       // 1 for CHECKED and UNCHECKED
  char reason[FIRMWARE_REASON_TEXT];   // one line for the log and the status line
  int dsdt_found;                      // the registry held a DSDT
  uint32_t dsdt_size;                  // its size in bytes
  int hfsp_found;                      // a field HFSP in an EmbeddedControl region
  uint32_t hfsp_offset;                // its byte offset in that region
  int hfsp_width;                      // its width in bits

  // What else the DSDT showed, for the probe's report. hfsp_offset above is
  // the EC register the field names: its region's offset plus its own.
  char table[40];    // its OEM id, table id and revision: "IBM TP-1Y 00003001"
  int aml_read;      // it was read to its end as AML
  int ec_regions;    // EmbeddedControl regions declared
  int ec_fields;     // their named fields
  char field_31[5];  // the field at EC register 0x31 (the fan select), or ""
};

enum { FIRMWARE_DSDT_LIMIT = 4 << 20 };  // a larger DSDT is not read

// Window-free: the text of a verdict for the probe ("CHECKED", ...).
const char* FirmwareVerdictName(FirmwareVerdict verdict);

// Reads the DSDT from the registry and decides. `model` is LookUpModel's row.
// `reason` says what was found, in Chinese; the caller says what follows
// from it (watch only, or regulating unchecked).
void CheckFirmware(const MachineIdentity& id, const ModelTraits* model, FirmwareCheck& out);

// Window-free: the verdict over given DSDT bytes (null/0 when none was
// found). Never reads outside [aml, aml + size).
void CheckFirmwareTable(const MachineIdentity& id, const ModelTraits* model, const uint8_t* aml,
                        size_t size, FirmwareCheck& out);

#endif
