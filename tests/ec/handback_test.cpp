// The hand-back against the scripted EC: how many tries, the pause between
// them, the drain before each, and what the last read-back says.
#include "ec/handback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ec/ecmachine.h"
#include "tests/ec/fake_ports.h"

namespace {

typedef std::vector<std::string> Lines;

// One ideal write of 0x80 to 0x2F, then its read-back, access by access.
const Lines kWrite = {"s", "w66=81", "s", "w62=2f", "s", "w62=80", "s"};
const Lines kRead = {"s", "w66=80", "s", "w62=2f", "s", "r62"};
// The status says a byte waits; it is taken.
const Lines kDrain = {"s", "r62"};

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

int Count(const Lines& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

// How the scripted EC behaves for one case.
enum Ec { IDEAL, LEFT_BYTE, REFUSES, REFUSES_ONCE, NO_READ_BACK };

void Script(FakePorts& ec, Ec how) {
  switch (how) {
    case IDEAL:
      break;
    case LEFT_BYTE:  // a dead process' answer, never read
      ec.obf_pending = true;
      break;
    case REFUSES:
      ec.refuse_fan_write = true;
      break;
    case REFUSES_ONCE: {
      int reads = 0;
      ec.on_data_read = [reads](int reg, uint8_t& v) mutable {
        if (reg == 0x2F && reads++ == 0) v = 0x03;
        return true;
      };
      break;
    }
    case NO_READ_BACK:
      ec.fail_read_of_reg = 0x2F;
      break;
  }
}

TEST(HandBack, TriesUntilTheReadBackShowsTheFirmwareAndNoMore) {
  const Lines kOnePause = {"sleep 100"}, kTwoPauses = {"sleep 100", "sleep 100"};
  struct {
    const char* name;
    Ec ec;
    int tries, drain;
    int verified, read_ok;
    uint8_t byte;          // after it; 0x5A where no read-back succeeded
    int fan_writes;        // "w2f=80" transactions
    Lines pauses;          // the sleeps of HAND_BACK_PAUSE_MS
    Lines first_accesses;  // the log's start, where it says something
  } const cases[] = {
      {"taken at once", IDEAL, 3, 1, 1, 1, 0x80, 1, {}, Concat({{"s"}, kWrite, kRead})},
      {"taken at once, no drain", IDEAL, 1, 0, 1, 1, 0x80, 1, {}, Concat({kWrite, kRead})},
      {"left byte drained", LEFT_BYTE, 1, 1, 1, 1, 0x80, 1, {}, Concat({kDrain, kWrite, kRead})},
      {"a left byte without the drain fails the try", LEFT_BYTE, 1, 0, 0, 0, 0x5A, 0, {}, {}},
      {"refused three times", REFUSES, 3, 1, 0, 1, 0x03, 3, kTwoPauses, {}},
      {"refused, one try", REFUSES, 1, 0, 0, 1, 0x03, 1, {}, Concat({kWrite, kRead})},
      {"taken on the second try", REFUSES_ONCE, 3, 1, 1, 1, 0x80, 2, kOnePause, {}},
      {"no read-back", NO_READ_BACK, 3, 1, 0, 0, 0x5A, 3, kTwoPauses, {}},
      {"no tries", IDEAL, 0, 1, 0, 0, 0x5A, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePorts ec;
    ec.regs[0x2F] = 0x03;
    Script(ec, c.ec);
    uint8_t byte = 0x5A;
    int read_ok = -1;
    EXPECT_EQ(c.verified, HandBackFan(c.tries, c.drain, &byte, &read_ok));
    EXPECT_EQ(c.read_ok, read_ok);
    EXPECT_EQ(c.byte, byte);
    EXPECT_EQ(c.fan_writes, Count(ec.transactions, "w2f=80"));
    // The waits of a failing transaction poll in sleeps of their own.
    Lines pauses;
    for (const std::string& s : ec.sounds)
      if (s == "sleep 100") pauses.push_back(s);
    EXPECT_EQ(c.pauses, pauses);
    if (!c.first_accesses.empty()) {
      ASSERT_LE(c.first_accesses.size(), ec.log.size());
      EXPECT_EQ(c.first_accesses, Lines(ec.log.begin(), ec.log.begin() + c.first_accesses.size()));
    }
    if (c.tries == 0) {
      EXPECT_EQ(0, ec.PortCalls());
    }
  }
}

// Every fan byte goes the same way: one write, one read-back.
TEST(HandBack, AnyLevelIsWrittenAndReadBackOnce) {
  struct {
    int level;
    bool refuse;
    int written, read_ok;
    uint8_t byte;
  } const cases[] = {
      {0x00, false, 1, 1, 0x00}, {0x07, false, 1, 1, 0x07}, {0x40, false, 1, 1, 0x40},
      {0x80, false, 1, 1, 0x80}, {0x05, true, 1, 1, 0x03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    FakePorts ec;
    ec.regs[0x2F] = 0x03;
    ec.refuse_fan_write = c.refuse;
    uint8_t byte = 0x5A;
    int read_ok = -1;
    EXPECT_EQ(c.written, WriteFanControl(c.level, &byte, &read_ok));
    EXPECT_EQ(c.read_ok, read_ok);
    EXPECT_EQ(c.byte, byte);
    char written[8];
    snprintf(written, sizeof written, "w2f=%02x", (unsigned)c.level);
    EXPECT_EQ((Lines{written, "r2f"}), ec.transactions);
    EXPECT_EQ(0, ec.sleeps);
  }
}

// Two fans: each selected by bit 0 of 0x31 (its other bits kept), written
// and read back, the first selected again; the command holds only when both
// read it back, and the byte kept is the one that differs.
TEST(DualFanWrite, BothFansWrittenAndTakenOnlyWhenBothReadItBack) {
  struct {
    int second_reads;  // what the second fan's read-back shows; -1: it fails
    int read_ok;
    int byte;
  } const cases[] = {{3, 1, 3}, {0x80, 1, 0x80}, {-1, 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second_reads);
    FakePorts ec;
    ec.regs[0x31] = 0x40;  // another bit of the select register, kept
    ec_machine.dual_fan = 1;
    int fan_reads = 0;
    ec.on_data_read = [&](int reg, uint8_t& value) {
      if (reg != 0x2F || ++fan_reads < 2) return true;
      if (c.second_reads < 0) return false;  // and its retries
      if (fan_reads == 2) value = (uint8_t)c.second_reads;
      return true;
    };
    uint8_t byte = 0x80;
    int read_ok = -1;
    WriteFanControl(3, &byte, &read_ok);
    ec_machine.dual_fan = 0;
    EXPECT_EQ(c.read_ok, read_ok);
    EXPECT_EQ(c.byte, byte);
    const Lines want = {"r31", "w2f=03", "r2f", "r31", "w31=41", "w2f=03", "r2f", "r31", "w31=40"};
    if (c.second_reads >= 0) {
      EXPECT_EQ(want, ec.transactions);
    }
    EXPECT_EQ(0x40, ec.regs[0x31]) << "the first fan selected again";
  }
}

// One fan, as on the T43: the select is never read or written.
TEST(DualFanWrite, OneFanNeverTouchesTheSelect) {
  FakePorts ec;
  uint8_t byte = 0;
  int read_ok = 0;
  EXPECT_EQ(1, WriteFanControl(3, &byte, &read_ok));
  EXPECT_EQ((Lines{"w2f=03", "r2f"}), ec.transactions);
  EXPECT_EQ(1, HandBackFan(3, 0, &byte, &read_ok));
  EXPECT_EQ((Lines{"w2f=03", "r2f", "w2f=80", "r2f"}), ec.transactions);
}

}  // namespace
