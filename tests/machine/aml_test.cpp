// The AML reader over the tables the build compiles and over bytes made by
// hand to break it. Every table is copied into a buffer of exactly its size,
// so a read past it is an AddressSanitizer failure.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "machine/aml.h"
#include "sim/simnotebook.h"

namespace {

std::vector<uint8_t> Fixture(const char* name) {
  size_t size = 0;
  const uint8_t* bytes = SimDsdtTable(name, &size);
  EXPECT_NE(nullptr, bytes) << name;
  return std::vector<uint8_t>(bytes, bytes + size);
}

void FixChecksum(std::vector<uint8_t>& t) {
  t[9] = 0;
  uint8_t sum = 0;
  for (uint8_t b : t) sum = (uint8_t)(sum + b);
  t[9] = (uint8_t)(0x100 - sum);
}

// A DSDT of `body`, its length and checksum right.
std::vector<uint8_t> Table(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> t(36, 0);
  memcpy(t.data(), "DSDTxxxx\x02xLENOVOTP-TEST ", 24);
  t.insert(t.end(), body.begin(), body.end());
  uint32_t n = (uint32_t)t.size();
  for (int i = 0; i < 4; i++) t[4 + i] = (uint8_t)(n >> (8 * i));
  memset(t.data() + 24, 0, 12);
  FixChecksum(t);
  return t;
}

void Read(const std::vector<uint8_t>& t, AmlScan& scan) {
  // Exactly the table's bytes on the heap, nothing after them.
  uint8_t* copy = t.empty() ? nullptr : new uint8_t[t.size()];
  if (copy) memcpy(copy, t.data(), t.size());
  ReadAml(copy, t.size(), scan);
  delete[] copy;
}

std::string Fields(const AmlScan& scan) {
  std::string all;
  for (int i = 0; i < scan.field_count; i++) {
    const AmlField& f = scan.fields[i];
    char one[48];
    snprintf(one, sizeof one, "%s%s@%lld/%u", all.empty() ? "" : " ", f.name,
             (long long)EcFieldRegister(scan, f), f.bit_width);
    all += one;
  }
  return all;
}

struct FixtureCase {
  const char* name;
  const char* fields;  // every EC field: name@register/width, -1 where not on a byte
  int other_regions;
  int searched;  // bodies read by search
};

TEST(AmlReader, FindsTheEcFieldsOfEachFixture) {
  const FixtureCase cases[] = {
      {"t43",
       "HDBM@0/1 HFNE@-1/1 HFSP@47/8 HBLT@49/8 TMP0@120/8 TMP1@121/8 TMP2@122/8 TMP3@123/8 "
       "TMP4@124/8 TMP5@125/8 TMP6@126/8 TMP7@127/8 HFN1@132/16",
       1, 0},
      {"p50", "HFSP@47/8 HFNI@49/1 TMP0@120/8 HFN1@132/16 HECR@239/8", 0, 0},
      {"l380",
       "HKEY@46/8 TMP0@120/8 FANC@147/8 FSP0@148/8 FSP1@149/8 FSP2@150/8 FSP3@151/8 FSP4@152/8", 0,
       0},
      {"newer_ec", "HFSP@47/8 TMP0@120/8 HECR@239/8", 0, 0},
      {"hfsp_elsewhere", "HFSP@48/8", 1, 0},
      // The region at 0x20 puts its field at 0x0F on register 0x2F; the
      // call to a method declared later is searched past.
      {"in_method", "HFSP@47/8 HWAK@16/16", 0, 1},
  };
  for (const FixtureCase& c : cases) {
    AmlScan scan;
    Read(Fixture(c.name), scan);
    EXPECT_EQ(AML_READ, scan.outcome) << c.name;
    EXPECT_EQ(c.fields, Fields(scan)) << c.name;
    EXPECT_EQ(c.other_regions, scan.other_regions) << c.name;
    EXPECT_EQ(c.searched, scan.searched) << c.name;
    EXPECT_EQ(0, scan.dropped) << c.name;
  }
}

TEST(AmlReader, ReadsTheHeader) {
  AmlScan scan;
  std::vector<uint8_t> t = Fixture("t43");
  Read(t, scan);
  EXPECT_STREQ("IBM   ", scan.oem_id);
  EXPECT_STREQ("TP-1Y   ", scan.table_id);
  EXPECT_EQ(0x3001u, scan.oem_revision);
  EXPECT_EQ(t.size(), scan.length);
  ASSERT_EQ(1, scan.region_count);
  EXPECT_STREQ("ECOR", scan.regions[0].name);
  EXPECT_EQ(0x100u, scan.regions[0].length);
}

// Opcodes: OperationRegion 5B 80, Field 5B 81, Scope 10, EmbeddedControl 3.
const std::vector<uint8_t> kRegion = {0x5B, 0x80, 'E', 'C', 'O', 'R', 0x03, 0x00, 0x0A, 0xFF};

std::vector<uint8_t> Field(const std::vector<uint8_t>& list) {
  std::vector<uint8_t> f = {0x5B, 0x81, 0x00, 'E', 'C', 'O', 'R', 0x01};
  f.insert(f.end(), list.begin(), list.end());
  size_t n = f.size() - 2;  // the package counts its own length byte
  if (n < 0x40) {
    f[2] = (uint8_t)n;
  } else {
    n++;
    f[2] = (uint8_t)(0x40 | (n & 0x0F));
    f.insert(f.begin() + 3, (uint8_t)(n >> 4));
  }
  return f;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct BytesCase {
  const char* what;
  std::vector<uint8_t> table;
  AmlOutcome outcome;
  const char* fields;
};

TEST(AmlReader, GivesADefinedOutcomeForHandMadeTables) {
  std::vector<uint8_t> t43 = Fixture("t43");
  std::vector<uint8_t> other_sig = t43;
  memcpy(other_sig.data(), "SSDT", 4);
  std::vector<uint8_t> long_length = t43;
  long_length[4] = (uint8_t)(t43.size() + 1);
  std::vector<uint8_t> short_length = t43;
  short_length[4] = 35;
  short_length[5] = 0;
  std::vector<uint8_t> bad_sum = t43;
  bad_sum[9] ^= 1;
  // Sixty Scopes, one in the other.
  std::vector<uint8_t> deep;
  {
    std::vector<uint8_t> inner;
    for (int i = 0; i < 60; i++) {
      std::vector<uint8_t> s = {
          0x10, 0x00, 0x00, 'S', 'C', (uint8_t)('A' + i / 26), (uint8_t)('A' + i % 26)};
      s.insert(s.end(), inner.begin(), inner.end());
      size_t n = s.size() - 1;
      s[1] = (uint8_t)(0x40 | (n & 0x0F));
      s[2] = (uint8_t)(n >> 4);
      inner = s;
    }
    deep = inner;
  }
  const BytesCase cases[] = {
      {"nothing", {}, AML_NOT_DSDT, ""},
      {"a header cut short", std::vector<uint8_t>(t43.begin(), t43.begin() + 35), AML_NOT_DSDT, ""},
      {"another table", other_sig, AML_NOT_DSDT, ""},
      {"a length beyond the bytes", long_length, AML_TRUNCATED, ""},
      {"a length below the header", short_length, AML_TRUNCATED, ""},
      {"a wrong checksum", bad_sum, AML_BAD_CHECKSUM, ""},
      {"an empty body", Table({}), AML_READ, ""},
      {"widths of two and three bytes, Offset, access and connection",
       Table(
           Join({kRegion, Field({0x00, 0x48, 0x10,                    // Offset (0x21)
                                 'A',  'A',  'A',  'A',  0x08,        // AAAA, 8
                                 0x01, 0x01, 0x00,                    // AccessAs (ByteAcc)
                                 0x03, 0x01, 0x0B, 0x02,              // extended access
                                 0x02, 'C',  'O',  'N',  'N',         // Connection (CONN)
                                 'B',  'B',  'B',  'B',  0x48, 0x01,  // BBBB, 24 in two bytes
                                 'C',  'C',  'C',  'C',  0x83, 0x00, 0x00})})),  // CCCC, 3 in three
       AML_READ, "AAAA@33/8 BBBB@34/24 CCCC@37/3"},
      {"a field before its region is not an EC field",
       Table(Join({Field({'A', 'A', 'A', 'A', 0x08}), kRegion})), AML_READ, ""},
      {"a field list running past its package",
       Table(Join({kRegion, {0x5B, 0x81, 0x09, 'E', 'C', 'O', 'R', 0x01, 'A', 'A', 'A', 'A'}})),
       AML_READ, ""},
      {"a Scope longer than the table", Table({0x10, 0x4F, 0x7F, '_', 'S', 'B', '_'}),
       AML_MALFORMED, ""},
      {"a Scope too short for its name", Table({0x10, 0x02, '_', 'S', 'B', '_'}), AML_MALFORMED,
       ""},
      {"a package length with reserved bits", Table({0x10, 0x75, 0x00, '_', 'S', 'B', '_'}),
       AML_MALFORMED, ""},
      {"nesting beyond the limit", Table(deep), AML_TOO_DEEP, ""},
      {"a name of bad characters",
       Table(Join({{0x5B, 0x80, 'e', 'c', 'o', 'r', 0x03, 0x00, 0x0A, 0xFF}})), AML_READ, ""},
      {"a string without its end", Table({0x08, 'S', 'T', 'R', '_', 0x0D, 'a', 'b'}), AML_READ, ""},
      {"an unknown opcode before the declarations",
       Table(Join(
           {{0x5B, 0xEE, 0x42}, kRegion, Field({0x00, 0x48, 0x17, 'H', 'F', 'S', 'P', 0x08})})),
       AML_READ, "HFSP@47/8"},
  };
  for (const BytesCase& c : cases) {
    AmlScan scan;
    Read(c.table, scan);
    EXPECT_EQ(c.outcome, scan.outcome) << c.what;
    EXPECT_EQ(c.fields, Fields(scan)) << c.what;
  }
}

// Every prefix of every fixture, its header made to agree: an outcome, and
// no byte read past the cut (the sanitizer's part).
TEST(AmlReader, SurvivesEveryCutOfEveryFixture) {
  int read = 0, malformed = 0;
  for (const char* name : {"t43", "p50", "l380", "newer_ec", "hfsp_elsewhere", "in_method"}) {
    std::vector<uint8_t> t = Fixture(name);
    for (size_t cut = 36; cut < t.size(); cut++) {
      std::vector<uint8_t> c(t.begin(), t.begin() + cut);
      for (int i = 0; i < 4; i++) c[4 + i] = (uint8_t)(cut >> (8 * i));
      FixChecksum(c);
      AmlScan scan;
      Read(c, scan);
      ASSERT_TRUE(scan.outcome == AML_READ || scan.outcome == AML_MALFORMED) << name << " " << cut;
      (scan.outcome == AML_READ ? read : malformed)++;
    }
  }
  // Cuts inside the outermost package break it; cuts between its elements do not.
  EXPECT_GT(malformed, 0);
  EXPECT_GT(read, 0);
}

}  // namespace

namespace {

// More fields than the reader keeps: the rest counted, the table still read.
TEST(AmlReader, CountsTheFieldsBeyondItsArray) {
  std::vector<std::vector<uint8_t>> parts = {kRegion};
  for (int block = 0; block < 3; block++) {
    std::vector<uint8_t> list;
    for (int i = 0; i < 400; i++)
      list.insert(list.end(), {'F', (uint8_t)('A' + block), (uint8_t)('A' + i / 26 % 26),
                               (uint8_t)('A' + i % 26), 0x08});
    parts.push_back(Field(list));
  }
  AmlScan scan;
  Read(Table(Join(parts)), scan);
  EXPECT_EQ(AML_READ, scan.outcome);
  EXPECT_EQ(AML_MAX_FIELDS, scan.field_count);
  EXPECT_EQ(3 * 400 - AML_MAX_FIELDS, scan.dropped);
  EXPECT_STREQ("FAAA", scan.fields[0].name);
  EXPECT_EQ(0u, scan.fields[400].bit_offset);  // each list from the region's start
}

}  // namespace
