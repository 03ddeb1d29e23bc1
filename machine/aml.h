// A reader of just enough AML to learn what a DSDT declares of the EC: its
// OperationRegions in the EmbeddedControl space and their named fields.
// Declarations are followed through Scope, Device, Method, If and the like
// by their package lengths; a body the reader cannot follow step by step
// (a call whose arguments it cannot count, say) is searched for further
// declarations instead. Bounded: never a byte outside the table, work in
// proportion to its size, a fixed nesting depth. Window-free.
#ifndef QUORVEL_MACHINE_AML_H
#define QUORVEL_MACHINE_AML_H

#include <stddef.h>
#include <stdint.h>

enum {
  AML_MAX_REGIONS = 32,   // EmbeddedControl regions kept
  AML_MAX_FIELDS = 1024,  // their named fields kept (a ThinkPad EC names a few hundred)
  AML_MAX_DEPTH = 48,     // packages and expressions nested
  AML_SPACE_EC = 3,       // RegionSpace EmbeddedControl
};

enum AmlOutcome {
  AML_READ = 0,      // the table was read to its end
  AML_NOT_DSDT,      // too short for a header, or not signed "DSDT"
  AML_TRUNCATED,     // the header's length lies beyond the data
  AML_BAD_CHECKSUM,  // its bytes do not sum to zero
  AML_MALFORMED,     // a package or name at the outermost level breaks off
  AML_TOO_DEEP,      // nesting beyond AML_MAX_DEPTH
};

struct AmlRegion {
  char name[5];      // the last segment of its name
  int offset_known;  // its offset was a constant
  uint64_t offset;   // its first EC register
  int length_known;
  uint64_t length;
};

struct AmlField {
  char name[5];
  uint8_t region;       // index into AmlScan::regions
  uint32_t bit_offset;  // from the region's start
  uint32_t bit_width;
};

struct AmlScan {
  AmlOutcome outcome;
  uint32_t length;   // the header's table length
  uint8_t revision;  // 1: integers are 32 bits
  char oem_id[7];    // header texts, NUL-terminated, padding kept
  char table_id[9];
  uint32_t oem_revision;
  AmlRegion regions[AML_MAX_REGIONS];
  int region_count;
  int other_regions;  // regions of other spaces seen
  AmlField fields[AML_MAX_FIELDS];
  int field_count;
  int dropped;   // EC regions or fields beyond the arrays
  int searched;  // bodies searched rather than followed
};

// Reads `size` bytes at `aml`. Every field of `out` is set.
void ReadAml(const uint8_t* aml, size_t size, AmlScan& out);

// The first field named `name` (four characters) in an EmbeddedControl
// region, or null.
const AmlField* FindEcField(const AmlScan& scan, const char* name);

// The EC register a byte-aligned field starts at, or -1 when its region's
// offset is unknown or the field does not start on a byte.
int64_t EcFieldRegister(const AmlScan& scan, const AmlField& field);

#endif
