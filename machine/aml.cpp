// Opcodes and encodings as ACPI's AML grammar gives them.
#include "machine/aml.h"

#include <string.h>

namespace {

enum { METHOD_SLOTS = 1024 };

// What follows an opcode: T a term (an expression), N a name, b w d q that
// many bytes of data. Targets and super names are read as terms: they are a
// subset of them.
struct OpShape {
  const char* operands;  // null: not an opcode of this kind
  int expression;        // may stand where a value is asked
};

OpShape OneByteOp(uint8_t op) {
  switch (op) {
    case 0x00:
    case 0x01:
    case 0xFF:  // Zero, One, Ones
      return {"", 1};
    case 0x0A:
      return {"b", 1};
    case 0x0B:
      return {"w", 1};
    case 0x0C:
      return {"d", 1};
    case 0x0E:
      return {"q", 1};
    case 0x70:
      return {"TT", 1};  // Store
    case 0x71:
    case 0x75:
    case 0x76:
    case 0x83:
    case 0x87:
    case 0x8E:
    case 0x92:
      return {"T", 1};  // RefOf, Increment, Decrement, DerefOf, SizeOf, ObjectType, LNot
    case 0x72:
    case 0x73:
    case 0x74:
    case 0x77:
    case 0x79:
    case 0x7A:
    case 0x7B:
    case 0x7C:
    case 0x7D:
    case 0x7E:
    case 0x7F:
    case 0x84:
    case 0x85:
    case 0x88:
    case 0x9C:
      return {"TTT", 1};  // the arithmetic, Concatenate, Index, ToString
    case 0x78:
      return {"TTTT", 1};  // Divide
    case 0x80:
    case 0x81:
    case 0x82:
    case 0x96:
    case 0x97:
    case 0x98:
    case 0x99:
    case 0x9D:
    case 0x90:
    case 0x91:
    case 0x93:
    case 0x94:
    case 0x95:
      return {"TT", 1};  // Not, FindSet*Bit, To*, CopyObject, the logical pairs
    case 0x89:
      return {"TbTbTT", 1};  // Match
    case 0x9E:
      return {"TTTT", 1};  // Mid
    case 0x86:
      return {"TT", 0};  // Notify
    case 0x8A:
    case 0x8B:
    case 0x8C:
    case 0x8D:
    case 0x8F:
      return {"TTN", 0};  // Create*Field
    case 0x9F:
    case 0xA3:
    case 0xA5:
    case 0xCC:
      return {"", 0};  // Continue, Noop, Break, BreakPoint
    case 0xA4:
      return {"T", 0};  // Return
    case 0x06:
      return {"NN", 0};  // Alias
    case 0x08:
      return {"NT", 0};  // Name
    default:
      return {nullptr, 0};
  }
}

OpShape ExtendedOp(uint8_t op) {
  switch (op) {
    case 0x12:
      return {"TT", 1};  // CondRefOf
    case 0x1F:
      return {"TTTTTT", 1};  // LoadTable
    case 0x23:
      return {"Tw", 1};  // Acquire
    case 0x25:
      return {"TT", 1};  // Wait
    case 0x28:
    case 0x29:
      return {"TT", 1};  // FromBCD, ToBCD
    case 0x30:
    case 0x31:
    case 0x33:
      return {"", 1};  // Revision, Debug, Timer
    case 0x01:
      return {"Nb", 0};  // Mutex
    case 0x02:
      return {"N", 0};  // Event
    case 0x13:
      return {"TTTN", 0};  // CreateField
    case 0x20:
      return {"NT", 0};  // Load
    case 0x21:
    case 0x22:
    case 0x24:
    case 0x26:
    case 0x27:
    case 0x2A:
      return {"T", 0};  // Stall, Sleep, Signal, Reset, Release, Unload
    case 0x32:
      return {"bdT", 0};  // Fatal
    case 0x88:
      return {"NTTT", 0};  // DataRegion
    default:
      return {nullptr, 0};
  }
}

int IsLeadChar(uint8_t c) { return (c >= 'A' && c <= 'Z') || c == '_'; }
int IsNameChar(uint8_t c) { return IsLeadChar(c) || (c >= '0' && c <= '9'); }
int IsNameStart(uint8_t c) {
  return IsLeadChar(c) || c == '\\' || c == '^' || c == 0x2E || c == 0x2F;
}

class Reader {
 public:
  Reader(const uint8_t* aml, size_t size, AmlScan& out)
      : b_(aml), out_(out), budget_(8 * (uint64_t)size + 1024) {}

  // The term list of [p, end) at nesting `depth`.
  void Walk(size_t p, size_t end, int depth) {
    while (p < end && !stopped_) {
      size_t at = p;
      int broken = 0;
      Counts before = Save();
      if (!Statement(p, end, depth, broken)) {
        if (stopped_) return;
        Restore(before);
        if (depth == 0 && broken) {
          Stop(AML_MALFORMED);
          return;
        }
        out_.searched++;
        Search(at, end);
        return;
      }
    }
  }

  // Declarations anywhere in [p, end), by their opcodes, each read in full
  // before it is believed.
  void Search(size_t p, size_t end) {
    while (p + 1 < end && !stopped_) {
      if (!Spend(1)) return;
      if (b_[p] == 0x5B &&
          (b_[p + 1] == 0x80 || b_[p + 1] == 0x81 || b_[p + 1] == 0x86 || b_[p + 1] == 0x87)) {
        Counts before = Save();
        size_t q = p + 2;
        int broken = 0;
        if (Declaration(b_[p + 1], q, end, broken) && q > p) {
          p = q;
          continue;
        }
        if (stopped_) return;
        Restore(before);
      }
      p++;
    }
  }

 private:
  // What a declaration read in part must not leave behind.
  struct Counts {
    int regions, others, fields, dropped;
  };
  Counts Save() const {
    return {out_.region_count, out_.other_regions, out_.field_count, out_.dropped};
  }
  void Restore(const Counts& c) {
    out_.region_count = c.regions;
    out_.other_regions = c.others;
    out_.field_count = c.fields;
    out_.dropped = c.dropped;
  }

  void Stop(AmlOutcome why) {
    if (!stopped_) out_.outcome = why;
    stopped_ = 1;
  }

  int Spend(uint64_t units) {
    if (units > budget_) {
      Stop(AML_MALFORMED);
      return 0;
    }
    budget_ -= units;
    return 1;
  }

  // A package length at p; its end (counted from p) must lie within `end`;
  // one that does not is `broken`.
  int Package(size_t& p, size_t end, size_t& package_end, int& broken) {
    size_t start = p;
    uint32_t value = 0;
    if (!Encoded(p, end, value)) return 0;
    if (value > end - start || start + value < p) {
      broken = 1;
      return 0;
    }
    package_end = start + value;
    return 1;
  }

  // The encoded number itself: a package's length or a field's width.
  int Encoded(size_t& p, size_t end, uint32_t& value) {
    if (p >= end) return 0;
    uint8_t lead = b_[p++];
    size_t follow = lead >> 6;
    if (follow == 0) {
      value = lead & 0x3F;
      return 1;
    }
    if ((lead & 0x30) || end - p < follow) return 0;
    value = lead & 0x0F;
    for (size_t i = 0; i < follow; i++) value |= (uint32_t)b_[p++] << (4 + 8 * i);
    return 1;
  }

  int Segment(size_t& p, size_t end, char* last) {
    if (p > end || end - p < 4 || !IsLeadChar(b_[p])) return 0;
    for (int i = 1; i < 4; i++)
      if (!IsNameChar(b_[p + i])) return 0;
    memcpy(last, b_ + p, 4);
    last[4] = '\0';
    p += 4;
    return 1;
  }

  // A name, its last segment into `last` ("" for the null name).
  int Name(size_t& p, size_t end, char* last) {
    last[0] = '\0';
    if (p < end && b_[p] == '\\') {
      p++;
    } else {
      while (p < end && b_[p] == '^') p++;
    }
    if (p >= end) return 0;
    uint8_t c = b_[p];
    if (c == 0x00) {
      p++;
      return 1;
    }
    size_t count = 1;
    if (c == 0x2E) {
      p++;
      count = 2;
    } else if (c == 0x2F) {
      if (end - p < 2) return 0;
      count = b_[p + 1];
      p += 2;
      if (count == 0) return 0;
    }
    for (size_t i = 0; i < count; i++)
      if (!Segment(p, end, last)) return 0;
    return 1;
  }

  static uint32_t Key(const char* seg) {
    uint32_t k;
    memcpy(&k, seg, 4);
    return k;
  }

  void NoteMethod(const char* seg, int args) {
    if (!seg[0]) return;
    uint32_t k = Key(seg);
    for (uint32_t i = 0; i < METHOD_SLOTS; i++) {
      uint32_t slot = (k * 2654435761u + i) % METHOD_SLOTS;
      if (method_key_[slot] == 0 || method_key_[slot] == k) {
        method_key_[slot] = k;
        method_args_[slot] = (uint8_t)args;
        return;
      }
    }
  }

  // The arguments of a method of that name seen before, or -1.
  int MethodArgs(const char* seg) const {
    if (!seg[0]) return -1;
    uint32_t k = Key(seg);
    for (uint32_t i = 0; i < METHOD_SLOTS; i++) {
      uint32_t slot = (k * 2654435761u + i) % METHOD_SLOTS;
      if (method_key_[slot] == 0) return -1;
      if (method_key_[slot] == k) return method_args_[slot];
    }
    return -1;
  }

  int Deeper(int depth) {
    if (depth >= AML_MAX_DEPTH) {
      Stop(AML_TOO_DEEP);
      return 0;
    }
    return 1;
  }

  int Operands(const char* shape, size_t& p, size_t end, int depth, int& broken) {
    char last[5];
    for (const char* s = shape; *s; s++) {
      size_t bytes = 0;
      switch (*s) {
        case 'T':
          if (!Term(p, end, depth + 1, broken)) return 0;
          continue;
        case 'N':
          if (!Name(p, end, last)) return 0;
          continue;
        case 'b':
          bytes = 1;
          break;
        case 'w':
          bytes = 2;
          break;
        case 'd':
          bytes = 4;
          break;
        case 'q':
          bytes = 8;
          break;
      }
      if (p > end || end - p < bytes) return 0;
      p += bytes;
    }
    return 1;
  }

  // A constant's value, when the term at p is one.
  int Constant(size_t& p, size_t end, int depth, uint64_t& value, int& known, int& broken) {
    known = 0;
    if (p >= end) return 0;
    uint8_t op = b_[p];
    size_t bytes = op == 0x0A ? 1 : op == 0x0B ? 2 : op == 0x0C ? 4 : op == 0x0E ? 8 : 0;
    if (op == 0x00 || op == 0x01 || op == 0xFF) {
      value = op == 0xFF ? ~(uint64_t)0 : op;
      known = 1;
      p++;
      return 1;
    }
    if (bytes && end - p > bytes) {
      value = 0;
      for (size_t i = 0; i < bytes; i++) value |= (uint64_t)b_[p + 1 + i] << (8 * i);
      known = 1;
      p += 1 + bytes;
      return 1;
    }
    return Term(p, end, depth + 1, broken);
  }

  // A term where a value is asked: data, a name (with the arguments of a
  // method seen before), a local or argument, an expression.
  int Term(size_t& p, size_t end, int depth, int& broken) {
    if (!Deeper(depth) || !Spend(1) || p >= end) return 0;
    uint8_t op = b_[p];
    if (IsNameStart(op)) {
      char last[5];
      if (!Name(p, end, last)) return 0;
      int args = MethodArgs(last);
      for (int i = 0; i < args; i++)
        if (!Term(p, end, depth + 1, broken)) return 0;
      return 1;
    }
    if (op >= 0x60 && op <= 0x6E) {  // Local0..7, Arg0..6
      p++;
      return 1;
    }
    if (op == 0x0D) {  // a string, to its NUL
      const void* nul = memchr(b_ + p + 1, 0, end - p - 1);
      if (!nul) return 0;
      p = (const uint8_t*)nul - b_ + 1;
      return 1;
    }
    if (op == 0x11 || op == 0x12 || op == 0x13) {  // Buffer, Package, VarPackage: data
      size_t package_end;
      p++;
      if (!Package(p, end, package_end, broken)) return 0;
      p = package_end;
      return 1;
    }
    OpShape shape = {nullptr, 0};
    size_t q = p + 1;
    if (op == 0x5B) {
      if (end - p < 2) return 0;
      shape = ExtendedOp(b_[p + 1]);
      q = p + 2;
    } else {
      shape = OneByteOp(op);
    }
    if (!shape.operands || !shape.expression) return 0;
    p = q;
    return Operands(shape.operands, p, end, depth, broken);
  }

  // One element of a term list.
  int Statement(size_t& p, size_t end, int depth, int& broken) {
    if (!Spend(1)) return 0;
    uint8_t op = b_[p];
    char last[5];
    size_t package_end;
    switch (op) {
      case 0x10:  // Scope
        p++;
        if (!Header(p, end, package_end, last, broken)) return 0;
        return Body(p, package_end, depth);
      case 0x14: {  // Method
        p++;
        if (!Header(p, end, package_end, last, broken)) return 0;
        if (p >= package_end) {
          broken = 1;
          return 0;
        }
        NoteMethod(last, b_[p] & 7);
        p++;
        return Body(p, package_end, depth);
      }
      case 0xA0:  // If
      case 0xA2:  // While
        p++;
        if (!Package(p, end, package_end, broken) || !Term(p, package_end, depth + 1, broken))
          return 0;
        return Body(p, package_end, depth);
      case 0xA1:  // Else
        p++;
        if (!Package(p, end, package_end, broken)) return 0;
        return Body(p, package_end, depth);
      case 0x15:  // External: a method's arguments are counted in its last byte
        p++;
        if (!Name(p, end, last) || end - p < 2) return 0;
        if (b_[p] == 8) NoteMethod(last, b_[p + 1] & 7);
        p += 2;
        return 1;
      case 0x5B: {
        if (end - p < 2) return 0;
        uint8_t ext = b_[p + 1];
        switch (ext) {
          case 0x80:
          case 0x81:
          case 0x86:
          case 0x87:
            p += 2;
            return Declaration(ext, p, end, broken);
          case 0x82:  // Device
          case 0x85:  // ThermalZone
          case 0x83:  // Processor: id, block address, block length
          case 0x84:  // PowerResource: system level, resource order
            p += 2;
            if (!Header(p, end, package_end, last, broken)) return 0;
            if (ext == 0x83 || ext == 0x84) {
              size_t skip = ext == 0x83 ? 6 : 3;
              if (package_end - p < skip) {
                broken = 1;
                return 0;
              }
              p += skip;
            }
            return Body(p, package_end, depth);
        }
        break;
      }
    }
    if (IsNameStart(op)) {
      // A call: only a method seen before says how many arguments follow.
      size_t q = p;
      if (!Name(q, end, last) || MethodArgs(last) < 0) return 0;
      return Term(p, end, depth + 1, broken);
    }
    OpShape shape = op == 0x5B ? ExtendedOp(b_[p + 1]) : OneByteOp(op);
    if (!shape.operands) return Term(p, end, depth + 1, broken);
    p += op == 0x5B ? 2 : 1;
    return Operands(shape.operands, p, end, depth, broken);
  }

  // The package and name that open a Scope, Device, Method and the like:
  // any fault in them leaves the rest of the table without a frame.
  int Header(size_t& p, size_t end, size_t& package_end, char* last, int& broken) {
    if (Package(p, end, package_end, broken) && Name(p, package_end, last)) return 1;
    broken = 1;
    return 0;
  }

  int Body(size_t& p, size_t package_end, int depth) {
    if (!Deeper(depth + 1)) return 0;
    Walk(p, package_end, depth + 1);
    p = package_end;
    return !stopped_;
  }

  // OperationRegion, Field, IndexField, BankField, after their two opcode bytes.
  int Declaration(uint8_t ext, size_t& p, size_t end, int& broken) {
    char name[5];
    if (ext == 0x80) {
      if (!Name(p, end, name) || p >= end || !name[0]) return 0;
      uint8_t space = b_[p++];
      AmlRegion region;
      memset(&region, 0, sizeof region);
      memcpy(region.name, name, 5);
      if (!Constant(p, end, 1, region.offset, region.offset_known, broken) ||
          !Constant(p, end, 1, region.length, region.length_known, broken))
        return 0;
      if (space != AML_SPACE_EC) {
        out_.other_regions++;
      } else if (out_.region_count < AML_MAX_REGIONS) {
        out_.regions[out_.region_count++] = region;
      } else {
        out_.dropped++;
      }
      return 1;
    }
    size_t package_end;
    if (!Package(p, end, package_end, broken) || !Name(p, package_end, name)) return 0;
    // An IndexField's fields lie behind a data register, not in a region.
    int region = ext == 0x86 ? -1 : EcRegion(name);
    if (ext == 0x86 || ext == 0x87) {  // the index or bank register's name
      char other[5];
      if (!Name(p, package_end, other)) return 0;
    }
    if (ext == 0x87 && !Term(p, package_end, 1, broken)) return 0;  // the bank's value
    if (p >= package_end) return 0;
    p++;  // access type, lock and update rule
    if (!Fields(p, package_end, region, broken)) return 0;
    p = package_end;
    return 1;
  }

  int EcRegion(const char* name) const {
    for (int i = out_.region_count - 1; i >= 0; i--)
      if (memcmp(out_.regions[i].name, name, 4) == 0) return i;
    return -1;
  }

  // A field list to exactly `end`, its named fields recorded for `region`.
  int Fields(size_t& p, size_t end, int region, int& broken) {
    uint64_t bit = 0;
    while (p < end) {
      if (!Spend(1)) return 0;
      uint8_t c = b_[p];
      uint32_t width = 0;
      if (c == 0x00) {  // reserved bits, which Offset() is made of
        p++;
        if (!Encoded(p, end, width)) return 0;
        bit += width;
      } else if (c == 0x01 || c == 0x03) {  // access (extended: with a length)
        size_t bytes = c == 0x01 ? 3 : 4;
        if (end - p < bytes) return 0;
        p += bytes;
      } else if (c == 0x02) {  // connection: a buffer or a name
        p++;
        if (p < end && b_[p] == 0x11) {
          size_t package_end;
          p++;
          if (!Package(p, end, package_end, broken)) return 0;
          p = package_end;
        } else {
          char name[5];
          if (!Name(p, end, name)) return 0;
        }
      } else {
        char name[5];
        if (!Segment(p, end, name) || !Encoded(p, end, width)) return 0;
        if (region >= 0) {
          if (out_.field_count < AML_MAX_FIELDS) {
            AmlField& f = out_.fields[out_.field_count++];
            memcpy(f.name, name, 5);
            f.region = (uint8_t)region;
            f.bit_offset = (uint32_t)bit;
            f.bit_width = width;
          } else {
            out_.dropped++;
          }
        }
        bit += width;
      }
      if (bit > 0xFFFFFFFFu) return 0;
    }
    return 1;
  }

  const uint8_t* b_;
  AmlScan& out_;
  uint64_t budget_;
  int stopped_ = 0;
  uint32_t method_key_[METHOD_SLOTS] = {};
  uint8_t method_args_[METHOD_SLOTS] = {};
};

uint32_t Le32(const uint8_t* p) {
  return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

void ReadAml(const uint8_t* aml, size_t size, AmlScan& out) {
  memset(&out, 0, sizeof out);
  enum { HEADER = 36 };
  if (!aml || size < HEADER || memcmp(aml, "DSDT", 4) != 0) {
    out.outcome = AML_NOT_DSDT;
    return;
  }
  out.length = Le32(aml + 4);
  out.revision = aml[8];
  memcpy(out.oem_id, aml + 10, 6);
  memcpy(out.table_id, aml + 16, 8);
  out.oem_revision = Le32(aml + 24);
  // Shown in the probe's report: printable or '?'.
  for (char* c = out.oem_id; *c; c++)
    if ((unsigned char)*c < 0x20 || (unsigned char)*c > 0x7E) *c = '?';
  for (char* c = out.table_id; *c; c++)
    if ((unsigned char)*c < 0x20 || (unsigned char)*c > 0x7E) *c = '?';
  if (out.length < HEADER || out.length > size) {
    out.outcome = AML_TRUNCATED;
    return;
  }
  uint8_t sum = 0;
  for (uint32_t i = 0; i < out.length; i++) sum = (uint8_t)(sum + aml[i]);
  if (sum != 0) {
    out.outcome = AML_BAD_CHECKSUM;
    return;
  }
  Reader reader(aml, out.length, out);
  reader.Walk(HEADER, out.length, 0);
}

const AmlField* FindEcField(const AmlScan& scan, const char* name) {
  for (int i = 0; i < scan.field_count; i++)
    if (memcmp(scan.fields[i].name, name, 4) == 0) return &scan.fields[i];
  return nullptr;
}

int64_t EcFieldRegister(const AmlScan& scan, const AmlField& field) {
  const AmlRegion& region = scan.regions[field.region];
  if (!region.offset_known || field.bit_offset % 8 != 0 || region.offset > 0xFFFFFFFFu) return -1;
  return (int64_t)(region.offset + field.bit_offset / 8);
}
